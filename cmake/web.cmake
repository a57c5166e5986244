# The browser build's program (tools/web.sh configures it with emcmake): marchlands.js with its
# .wasm and .data beside it, loaded by tools/web/index.html.
#   ML_WEB_AUDIO   the clips synthesised by a native build (clips.txt, sfx/, music/)
# Packed into marchlands.data (--preload-file, read before the game starts, behind the page's
# loading bar): data/ without its readmes, the short clips and their list, the two DejaVu fonts.
# The music is not packed: the page fetches each track after the menu is up (tools/web/pre.js).
set(ML_WEB_AUDIO "" CACHE PATH "Folder of the synthesised clips to pack")
set(ML_WEB_FONTS "/usr/share/fonts/truetype/dejavu" CACHE PATH "Folder of DejaVuSans.ttf and DejaVuSans-Bold.ttf")

function(ml_web_page target)
  if(NOT EXISTS "${ML_WEB_AUDIO}/clips.txt")
    message(FATAL_ERROR "ML_WEB_AUDIO must name the folder of synthesised clips (with clips.txt)")
  endif()
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  set(_pre "${CMAKE_SOURCE_DIR}/tools/web/pre.js")
  target_link_options(${target} PRIVATE
    "SHELL:-s ENVIRONMENT=web"
    "SHELL:-s ALLOW_MEMORY_GROWTH=1"
    "SHELL:-s INITIAL_MEMORY=64MB"
    "SHELL:-s FORCE_FILESYSTEM=1"
    "SHELL:-s EXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString','FS']"
    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/tools/web/library.js"
    "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['ml_web_runtime']"
    "SHELL:--pre-js ${_pre}"
    "-lidbfs.js"
    "SHELL:--exclude-file *README.md"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data@/data"
    "SHELL:--preload-file ${ML_WEB_AUDIO}/clips.txt@/audio/clips.txt"
    "SHELL:--preload-file ${ML_WEB_AUDIO}/sfx@/audio/sfx"
    "SHELL:--preload-file ${ML_WEB_FONTS}/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    "SHELL:--preload-file ${ML_WEB_FONTS}/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
  # Relink when the page's start-up script or the packed clips change.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${_pre}" "${CMAKE_SOURCE_DIR}/tools/web/library.js"
    "${ML_WEB_AUDIO}/clips.txt")
endfunction()
