# SPDX-License-Identifier: GPL-3.0-or-later
# Online play between pages: where the page finds its meeting service unless ?signal= on its
# address names one (empty: the page's own host, port 7346, as scripts/serve-online.sh starts
# it), and the headless runner's page (tools/headless builds it) gathered beside the game's, for
# the browser tests.
set(PV_WEB_SIGNAL_URL "" CACHE STRING "The meeting service's WebSocket address (ws:// or wss://)")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/online-config.js.in ${PROJECT_BINARY_DIR}/online-config.js
               @ONLY)
if(PV_TOOLS)
  add_custom_target(
    web-runner-page ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PV_SITE}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:puffin-volley-headless-page>
            $<TARGET_FILE_DIR:puffin-volley-headless-page>/puffin-volley-headless-page.wasm
            $<TARGET_FILE_DIR:puffin-volley-headless-page>/puffin-volley-headless-page.worker.js
            ${CMAKE_CURRENT_SOURCE_DIR}/runner.html ${PV_SITE}
    DEPENDS puffin-volley-headless-page ${CMAKE_CURRENT_SOURCE_DIR}/runner.html
    COMMENT "The headless runner's page in ${PV_SITE}"
    VERBATIM)
endif()
