# Embeds every file listed in resources/resources.txt into the executable.
# Each line: TYPE ID-OR-NAME PATH (relative to resources/). Lines starting with # are comments.
# A .bmp file loses its 14-byte file header, so the bytes are exactly a BITMAP resource.

add_executable(pv_embed ${PROJECT_SOURCE_DIR}/tools/embed/embed.cpp)
if(EMSCRIPTEN)
  # Runs under node (the preset's emulator) on the machine's own files.
  target_link_options(pv_embed PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node)
endif()

set(PV_RESOURCE_MANIFEST ${PROJECT_SOURCE_DIR}/resources/resources.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PV_RESOURCE_MANIFEST})

file(STRINGS ${PV_RESOURCE_MANIFEST} _pv_manifest_lines)
set(PV_RESOURCE_FILES "")
foreach(_line IN LISTS _pv_manifest_lines)
  string(STRIP "${_line}" _line)
  if(_line STREQUAL "" OR _line MATCHES "^#")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" _fields "${_line}")
  list(GET _fields 2 _path)
  list(APPEND PV_RESOURCE_FILES ${PROJECT_SOURCE_DIR}/resources/${_path})
endforeach()

set(PV_RESOURCE_SOURCE ${PROJECT_BINARY_DIR}/generated/resources_data.cpp)

# Adds the generated resource table to `target`; call it from the directory that defines it.
function(pv_add_embedded_resources target)
  add_custom_command(
    OUTPUT ${PV_RESOURCE_SOURCE}
    COMMAND pv_embed ${PV_RESOURCE_MANIFEST} ${PROJECT_SOURCE_DIR}/resources ${PV_RESOURCE_SOURCE}
    DEPENDS pv_embed ${PV_RESOURCE_MANIFEST} ${PV_RESOURCE_FILES}
    COMMENT "Embedding resources"
    VERBATIM)
  target_sources(${target} PRIVATE ${PV_RESOURCE_SOURCE})
endfunction()
