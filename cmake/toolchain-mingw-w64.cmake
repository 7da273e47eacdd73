# What the mingw-w64 cross builds share; the toolchain file of each bitness sets
# FAXBRIDGE_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR, then includes this (posix thread model:
# std::mutex is needed by GoogleTest).
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${FAXBRIDGE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FAXBRIDGE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${FAXBRIDGE_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${FAXBRIDGE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Executables carry their runtime: Wine finds no libstdc++-6.dll otherwise.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(WINE_PROGRAM wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_PROGRAM})
