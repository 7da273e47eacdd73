# Writes the package's identity data at build time:
#   cmake -DVERSION=1.0.0 -DCOMPILER=... -DBUILD_TYPE=... -DTABLE_IN=PackageIdentity.cpp.in
#         -DTABLE=<out.cpp> [-DRC=<out.rc> -DDEF=<out.def>] -P WritePackageData.cmake
# TABLE is the native table (faxbridge::PackageIdentity); RC and DEF are the Windows module's
# resources and its exports beyond those of every module (Register under its export name).
# Both come from PackageIdentity.cmake and the text picture TOVWINFAX.picture.
#
# The resources and their layouts (numbers little-endian; a short string is a one-byte length
# followed by that many bytes of 8-bit text):
#   DESCRIPTION     RCDATA: the description in UTF-16 little-endian, ended by a zero character.
#   PACKAGEOPTIONS  RCDATA: the build's options: a one-byte count n, then n short strings: the
#                   language standard, the compiler, the build type and, last, the description.
#   PACKAGEINFO     RCDATA: the flags word (4 bytes); the number of required packages (4 bytes)
#                   and each package's name as a short string, in load order; the number of
#                   contained units (4 bytes) and each unit's name as a short string, the
#                   start-up unit last.
#   TOVWINFAX       BITMAP: a device-independent bitmap as a BITMAP resource holds it (no file
#                   header): a 40-byte BITMAPINFOHEADER (16 x 16, 1 plane, 4 bits per pixel,
#                   BI_RGB, 128 bytes of pixels, 16 colours used), the 16 palette entries as
#                   blue, green, red, 0, then the rows from the bottom up, 8 bytes a row, the
#                   left pixel of each pair in the high nibble.
#   1               VERSIONINFO: file and product version as numbers and as text, texts in the
#                   block 040904E4 (US English, code page 1252), every other text empty.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/PackageIdentity.cmake")

foreach(required VERSION TABLE_IN TABLE)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "WritePackageData: ${required} is not set")
  endif()
endforeach()
string(REPLACE "." ";" version "${VERSION}")
list(APPEND version 0 0 0 0)
list(SUBLIST version 0 4 version)
list(JOIN version "." version_text)
list(JOIN version "," version_numbers)
list(JOIN version ", " version_cpp)

# --- The picture: 16 rows of 16 palette letters, comments (#) left out.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/${PACKAGE_BITMAP}.picture" rows REGEX "^[^#]")
list(LENGTH rows height)
if(NOT height EQUAL 16)
  message(FATAL_ERROR "${PACKAGE_BITMAP}.picture: ${height} rows, 16 expected")
endif()
set(pixels "")  # palette indices, top row first
foreach(row IN LISTS rows)
  string(LENGTH "${row}" width)
  if(NOT width EQUAL 16)
    message(FATAL_ERROR "${PACKAGE_BITMAP}.picture: the row '${row}' is not 16 pixels wide")
  endif()
  foreach(x RANGE 15)
    string(SUBSTRING "${row}" ${x} 1 letter)
    list(FIND PACKAGE_PALETTE_LETTERS "${letter}" index)
    if(index LESS 0)
      message(FATAL_ERROR "${PACKAGE_BITMAP}.picture: '${letter}' names no colour")
    endif()
    list(APPEND pixels ${index})
  endforeach()
endforeach()

# --- Bytes, as a list of two-digit hex numbers.
function(append_u8 var value)
  math(EXPR value "${value} & 0xFF" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${value}" 2 -1 digits)
  string(LENGTH "${digits}" n)
  if(n EQUAL 1)
    set(digits "0${digits}")
  endif()
  set(${var} ${${var}} ${digits} PARENT_SCOPE)
endfunction()
function(append_le var value size)
  set(bytes ${${var}})
  math(EXPR last "${size} - 1")
  foreach(i RANGE ${last})
    math(EXPR byte "(${value} >> (8 * ${i})) & 0xFF")
    append_u8(bytes ${byte})
  endforeach()
  set(${var} ${bytes} PARENT_SCOPE)
endfunction()
function(append_text var text)  # the 8-bit text's bytes
  set(bytes ${${var}})
  string(HEX "${text}" hex)
  string(REGEX MATCHALL ".." pairs "${hex}")
  set(${var} ${bytes} ${pairs} PARENT_SCOPE)
endfunction()
function(append_short_string var text)
  set(bytes ${${var}})
  string(LENGTH "${text}" n)
  if(n GREATER 255)
    message(FATAL_ERROR "WritePackageData: '${text}' is too long for a short string")
  endif()
  append_u8(bytes ${n})
  append_text(bytes "${text}")
  set(${var} ${bytes} PARENT_SCOPE)
endfunction()
function(append_utf16 var text)  # ASCII text as UTF-16 little-endian
  set(bytes ${${var}})
  string(HEX "${text}" hex)
  string(REGEX MATCHALL ".." pairs "${hex}")
  foreach(pair IN LISTS pairs)
    list(APPEND bytes ${pair} 00)
  endforeach()
  set(${var} ${bytes} PARENT_SCOPE)
endfunction()
# An RC raw-data block of the bytes, 16 to a line.
function(rc_block var bytes)
  set(text "")
  set(line "")
  set(count 0)
  foreach(byte IN LISTS bytes)
    string(APPEND line "\\x${byte}")
    math(EXPR count "${count} + 1")
    if(count EQUAL 16)
      string(APPEND text "  \"${line}\",\n")
      set(line "")
      set(count 0)
    endif()
  endforeach()
  if(NOT line STREQUAL "")
    string(APPEND text "  \"${line}\",\n")
  endif()
  string(REGEX REPLACE ",\n$" "\n" text "${text}")
  set(${var} "{\n${text}}" PARENT_SCOPE)
endfunction()

# --- DESCRIPTION
string(REGEX MATCH "^[ -~]*$" ascii "${PACKAGE_DESCRIPTION}")
if(NOT ascii STREQUAL PACKAGE_DESCRIPTION)
  message(FATAL_ERROR "WritePackageData: the description must be printable ASCII")
endif()
set(description "")
append_utf16(description "${PACKAGE_DESCRIPTION}")
list(APPEND description 00 00)

# --- PACKAGEOPTIONS
set(options "C++20" "${COMPILER}" "${BUILD_TYPE}" "${PACKAGE_DESCRIPTION}")
list(LENGTH options n)
set(package_options "")
append_u8(package_options ${n})
foreach(option IN LISTS options)
  append_short_string(package_options "${option}")
endforeach()

# --- PACKAGEINFO
set(package_info "")
append_le(package_info ${PACKAGE_FLAGS} 4)
foreach(names IN ITEMS PACKAGE_REQUIRES PACKAGE_CONTAINS)
  list(LENGTH ${names} n)
  append_le(package_info ${n} 4)
  foreach(name IN LISTS ${names})
    append_short_string(package_info "${name}")
  endforeach()
endforeach()

# --- TOVWINFAX
set(bitmap "")
# biSize, biWidth, biHeight, biPlanes, biBitCount, biCompression, biSizeImage, biXPelsPerMeter,
# biYPelsPerMeter, biClrUsed, biClrImportant, and their sizes.
set(header_values 40 16 16 1 4 0 128 0 0 16 0)
set(header_sizes 4 4 4 2 2 4 4 4 4 4 4)
foreach(value size IN ZIP_LISTS header_values header_sizes)
  append_le(bitmap ${value} ${size})
endforeach()
foreach(colour IN LISTS PACKAGE_PALETTE)
  append_le(bitmap 0x${colour} 3)  # blue, green, red
  list(APPEND bitmap 00)
endforeach()
foreach(y RANGE 15 0 -1)
  foreach(x RANGE 0 15 2)
    math(EXPR at "${y} * 16 + ${x}")
    list(GET pixels ${at} left)
    math(EXPR at "${at} + 1")
    list(GET pixels ${at} right)
    math(EXPR byte "(${left} << 4) | ${right}")
    append_u8(bitmap ${byte})
  endforeach()
endforeach()

# --- The native table.
function(cpp_strings var)
  set(quoted "")
  foreach(item IN LISTS ARGN)
    list(APPEND quoted "\"${item}\"")
  endforeach()
  list(JOIN quoted ", " joined)
  set(${var} "${joined}" PARENT_SCOPE)
endfunction()
cpp_strings(REQUIRES ${PACKAGE_REQUIRES})
cpp_strings(CONTAINS ${PACKAGE_CONTAINS})
set(PALETTE "")
foreach(colour IN LISTS PACKAGE_PALETTE)
  list(APPEND PALETTE "0x${colour}")
endforeach()
list(JOIN PALETTE ", " PALETTE)
set(PIXELS "")
foreach(y RANGE 15)
  math(EXPR from "${y} * 16")
  list(SUBLIST pixels ${from} 16 row)
  list(JOIN row ", " row)
  string(APPEND PIXELS "    ${row},\n")
endforeach()
string(STRIP "${PIXELS}" PIXELS)
set(VERSION_NUMBERS "${version_cpp}")
configure_file("${TABLE_IN}" "${TABLE}" @ONLY)

# --- The resource script.
if(DEFINED RC)
  set(rc "// Written by WritePackageData.cmake from PackageIdentity.cmake and ${PACKAGE_BITMAP}.picture.\n")
  rc_block(block "${description}")
  string(APPEND rc "DESCRIPTION RCDATA\n${block}\n\n")
  rc_block(block "${package_options}")
  string(APPEND rc "PACKAGEOPTIONS RCDATA\n${block}\n\n")
  rc_block(block "${package_info}")
  string(APPEND rc "PACKAGEINFO RCDATA\n${block}\n\n")
  rc_block(block "${bitmap}")
  string(APPEND rc "// Resource type 2: RT_BITMAP.\n${PACKAGE_BITMAP} 2\n${block}\n\n")
  math(EXPR language "${PACKAGE_LANGUAGE}" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR key "(${PACKAGE_LANGUAGE} << 16) | ${PACKAGE_CODEPAGE}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${key}" 2 -1 key)  # eight hex digits, upper case
  string(PREPEND key "00000000")
  string(LENGTH "${key}" n)
  math(EXPR from "${n} - 8")
  string(SUBSTRING "${key}" ${from} 8 key)
  string(TOUPPER "${key}" key)
  string(APPEND rc "1 VERSIONINFO
FILEVERSION ${version_numbers}
PRODUCTVERSION ${version_numbers}
FILEFLAGSMASK 0x3F
FILEFLAGS 0x0
FILEOS 0x4
FILETYPE 0x2
FILESUBTYPE 0x0
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
    BLOCK \"${key}\"
    BEGIN
      VALUE \"CompanyName\", \"\"
      VALUE \"FileDescription\", \"\"
      VALUE \"FileVersion\", \"${version_text}\"
      VALUE \"InternalName\", \"\"
      VALUE \"LegalCopyright\", \"\"
      VALUE \"LegalTrademarks\", \"\"
      VALUE \"OriginalFilename\", \"\"
      VALUE \"ProductName\", \"\"
      VALUE \"ProductVersion\", \"${version_text}\"
      VALUE \"Comments\", \"\"
    END
  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", ${language}, ${PACKAGE_CODEPAGE}
  END
END
")
  file(CONFIGURE OUTPUT "${RC}" CONTENT "${rc}" @ONLY)
endif()
if(DEFINED DEF)
  # faxbridge::Register, a C++ function taking and returning nothing, by its C++ symbol.
  file(CONFIGURE OUTPUT "${DEF}" CONTENT "EXPORTS\n  ${PACKAGE_REGISTER_EXPORT} = _ZN9faxbridge8RegisterEv\n" @ONLY)
endif()
