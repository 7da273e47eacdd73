# Programs that show windows declare themselves DPI-aware (system-wide density) in their
# manifest, so that Windows does not stretch their bitmaps on a screen of another density; the
# forms scale themselves.
set(FAXBRIDGE_MANIFEST_DIR ${CMAKE_CURRENT_LIST_DIR}/manifest)

function(faxbridge_dpi_aware target)
  if(NOT WIN32)
    return()
  endif()
  enable_language(RC)
  set(rc ${CMAKE_BINARY_DIR}/manifest/dpi-aware.rc)
  if(NOT EXISTS ${rc})
    file(WRITE ${rc} "1 24 \"${FAXBRIDGE_MANIFEST_DIR}/dpi-aware.manifest\"\n")
  endif()
  target_sources(${target} PRIVATE ${rc})
  # The resource compiler reads the manifest: an edit of it rebuilds the resource.
  set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES
    OBJECT_DEPENDS ${FAXBRIDGE_MANIFEST_DIR}/dpi-aware.manifest)
endfunction()
