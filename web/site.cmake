# SPDX-License-Identifier: GPL-3.0-or-later
# Finishes the gathered site: the offline worker with this version's files and a version made
# of their contents, then a brotli and a gzip copy of each file that gets smaller, for a server
# that sends them precompressed (scripts/serve-web.sh, README).
#   cmake -DSITE=DIR -DWORKER=sw.js.in -DBROTLI=PATH -DGZIP=PATH -P site.cmake
file(GLOB names RELATIVE ${SITE} ${SITE}/*)
list(FILTER names EXCLUDE REGEX "\\.(br|gz)$|^sw\\.js$")
list(SORT names)
set(hashes "")
set(listed "")
foreach(name IN LISTS names)
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND hashes "${name} ${hash}\n")
  # The page is asked for as the folder, and as index.html.
  if(name STREQUAL "index.html")
    string(APPEND listed "'./', ")
  endif()
  string(APPEND listed "'${name}', ")
endforeach()
string(SHA256 PV_SITE_VERSION "${hashes}")
string(SUBSTRING ${PV_SITE_VERSION} 0 16 PV_SITE_VERSION)
string(REGEX REPLACE ", $" "" PV_SITE_FILES "${listed}")
configure_file(${WORKER} ${SITE}/sw.js @ONLY)

list(APPEND names sw.js)
foreach(name IN LISTS names)
  if(name MATCHES "\\.png$")
    continue()  # pictures are compressed already
  endif()
  set(from ${SITE}/${name})
  if(${from} IS_NEWER_THAN ${from}.br)
    execute_process(COMMAND ${BROTLI} -f -q 11 -o ${from}.br ${from} COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${GZIP} -f -k -n -9 ${from} COMMAND_ERROR_IS_FATAL ANY)
  endif()
  # A copy no smaller than the file is no use.
  foreach(suffix br gz)
    file(SIZE ${from} plain)
    if(NOT EXISTS ${from}.${suffix})
      continue()
    endif()
    file(SIZE ${from}.${suffix} packed)
    if(NOT packed LESS plain)
      file(REMOVE ${from}.${suffix})
    endif()
  endforeach()
endforeach()
