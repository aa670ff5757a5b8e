# The page: the program as a WebAssembly module (loncalc.wasm), its loader
# with the page's script appended (loncalc.js), and the page (index.html),
# the three files to publish, all in ${CMAKE_BINARY_DIR}/web.
set(web_dir ${CMAKE_BINARY_DIR}/web)
set_target_properties(loncalc PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${web_dir})
target_link_options(loncalc PRIVATE
  # The waits for a key suspend the program and resume it when a key comes.
  -sASYNCIFY=1
  -sMODULARIZE=1 -sEXPORT_NAME=createLoncalc
  -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_loncalc_key_event,_loncalc_key_code_buffer
  -sEXPORTED_RUNTIME_METHODS=stringToUTF8
  -sALLOW_MEMORY_GROWTH=0 -sINITIAL_MEMORY=16777216
  --extern-post-js ${CMAKE_CURRENT_SOURCE_DIR}/web/loncalc-page.js)
set_property(TARGET loncalc APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/web/loncalc-page.js)
add_custom_command(TARGET loncalc POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html
          ${web_dir}/index.html)
