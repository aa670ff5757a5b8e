# The page: the program as a WebAssembly module (loncalc.wasm), its loader
# with the page's script appended (loncalc.js), the page (index.html, with
# its style sheet and its small first script inlined), the files to
# publish, all in ${CMAKE_BINARY_DIR}/web, with the manifest, the icon
# (drawn by page_files.mjs) and the service worker that install it and run
# it offline; beside them the same page in one file (loncalc-single.html)
# and the table of their sizes (sizes.md).
set(web_dir ${CMAKE_BINARY_DIR}/web)
set(page_sources ${CMAKE_CURRENT_SOURCE_DIR}/web)
set_target_properties(loncalc PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${web_dir})

# The page's scripts are published minified (Debian's node-terser): less to
# fetch and to compile before the program starts. loncalc.js is minified
# whole once linked (emscripten's loader with the page's script after it);
# the first script, which the published page carries, on its own. Node.js
# runs terser, which the WebAssembly build has anyway (emscripten runs on it).
find_program(LONCALC_NODE NAMES node nodejs REQUIRED)
find_file(LONCALC_TERSER terser/dist/bundle.min.cjs PATHS /usr/share/nodejs NO_CMAKE_FIND_ROOT_PATH REQUIRED)
# Debian's Node.js modules, terser's own among them (its source maps).
cmake_path(GET LONCALC_TERSER PARENT_PATH node_modules_dir)
cmake_path(GET node_modules_dir PARENT_PATH node_modules_dir)
cmake_path(GET node_modules_dir PARENT_PATH node_modules_dir)
set(minified_dir ${CMAKE_BINARY_DIR}/page-scripts)
set(minified_scripts)
set(minify ${CMAKE_COMMAND} -E env NODE_PATH=${node_modules_dir}
    ${LONCALC_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/tools/minify_script.mjs ${LONCALC_TERSER})
add_custom_command(
  OUTPUT ${minified_dir}/loncalc-start.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${minified_dir}
  COMMAND ${minify} ${page_sources}/loncalc-start.js ${minified_dir}/loncalc-start.js
  DEPENDS ${page_sources}/loncalc-start.js ${CMAKE_CURRENT_SOURCE_DIR}/tools/minify_script.mjs
  COMMENT "Minifying loncalc-start.js")
add_custom_command(TARGET loncalc POST_BUILD
  COMMAND ${minify} ${web_dir}/loncalc.js ${web_dir}/loncalc.js
  COMMENT "Minifying loncalc.js")
target_link_options(loncalc PRIVATE
  # The waits for a key suspend the program and resume it when a key comes.
  # Only the functions that are on the stack when it suspends are made able
  # to (the whole program would otherwise be, as any indirect call might
  # lead there): that halves the module and its compile at the start. The
  # list holds their names as the module's name section has them, folded
  # functions included; it was taken from the stacks at every suspension in
  # the page's tests (scripts/page-suspending-functions renews it, from a
  # build with LONCALC_PAGE_STACKS=ON: every function able to suspend, names
  # kept). A name the build no longer has fails the link
  # (page_link_check.sh); a new way to a key wait, a pause or the end needs
  # its functions added, or the page's tests of that path fail.
  -sASYNCIFY=1
  $<IF:$<BOOL:${LONCALC_PAGE_STACKS}>,--profiling-funcs,-sASYNCIFY_ONLY=@${CMAKE_CURRENT_SOURCE_DIR}/cmake/page_suspending_functions.txt>
  -sMODULARIZE=1 -sEXPORT_NAME=createLoncalc
  -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_loncalc_key_event,_loncalc_key_code_buffer
  -sEXPORTED_RUNTIME_METHODS=stringToUTF8
  -sALLOW_MEMORY_GROWTH=0 -sINITIAL_MEMORY=16777216
  # First in the script, a compile hint (loncalc-compile-hints.js): the
  # browser compiles every function of the script while it downloads, away
  # from the page's thread; nearly all of them run before the first prompt,
  # and compiled one by one at their first call they would take that
  # thread's time when the start needs it most (engines that do not know the
  # comment ignore it). The page's script after the loader: the drawing,
  # the keys, the runs (SHELL: keeps CMake from merging the repeated option).
  "SHELL:--extern-pre-js ${page_sources}/loncalc-compile-hints.js"
  "SHELL:--extern-post-js ${page_sources}/loncalc-screen.js"
  "SHELL:--extern-post-js ${page_sources}/loncalc-keys.js"
  "SHELL:--extern-post-js ${page_sources}/loncalc-page.js")
set_property(TARGET loncalc APPEND PROPERTY LINK_DEPENDS ${page_sources}/loncalc-compile-hints.js
  ${page_sources}/loncalc-screen.js ${page_sources}/loncalc-keys.js ${page_sources}/loncalc-page.js
  ${CMAKE_CURRENT_SOURCE_DIR}/tools/minify_script.mjs ${CMAKE_CURRENT_SOURCE_DIR}/cmake/page_suspending_functions.txt)
option(LONCALC_PAGE_STACKS "The page built to take the stacks at its suspensions (whole Asyncify, names)" OFF)
if(NOT LONCALC_PAGE_STACKS)
  set_property(TARGET loncalc PROPERTY RULE_LAUNCH_LINK ${CMAKE_CURRENT_SOURCE_DIR}/cmake/page_link_check.sh)
endif()

# The published page, the single page and the size table are made by Node.js.
add_custom_command(
  OUTPUT ${web_dir}/index.html ${web_dir}/loncalc.webmanifest
         ${web_dir}/loncalc-icon.png ${web_dir}/loncalc-sw.js ${web_dir}/loncalc-single.html ${web_dir}/sizes.md
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${page_sources}/loncalc.webmanifest ${web_dir}/loncalc.webmanifest
  COMMAND ${LONCALC_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/tools/page_files.mjs ${web_dir} ${page_sources}
          ${minified_dir}/loncalc-start.js
  DEPENDS loncalc ${page_sources}/index.html ${page_sources}/loncalc.css ${minified_dir}/loncalc-start.js
          ${page_sources}/loncalc.webmanifest
          ${page_sources}/loncalc-sw.js
          ${CMAKE_CURRENT_SOURCE_DIR}/tools/page_files.mjs
  COMMENT "The published page, the page in one file and the published files' sizes")
add_custom_target(page ALL DEPENDS ${web_dir}/loncalc-single.html ${web_dir}/sizes.md)
