# The browser build (scripts/build-web configures it with emcmake): the same game sources as the
# desktop build, compiled by emscripten against the libraries scripts/web-libs made from Debian's
# source packages (ARMORFRONT_WEB_PREFIX). What differs from the desktop lives in
# src/platform/web/: the browser's frame callback, fetch for the table server, IndexedDB for the
# data directory, the packed font.
#
# Two programs come out of one library: armorfront.js for the page (build-web/web/, with the
# packed assets beside it) and armorfront-node.js, the command line under Node with the host's
# files (simulate, tables dump, the benchmarks' battles).

if(NOT ARMORFRONT_WEB_PREFIX)
  message(FATAL_ERROR "ARMORFRONT_WEB_PREFIX must name the libraries scripts/web-libs built")
endif()
set(WEB_PREFIX ${ARMORFRONT_WEB_PREFIX})

# Single-threaded; C++ exceptions caught (the JSON and command-line readers report by them) by
# wasm's own exception instructions, not by calls out to JavaScript around every call that may
# throw (which made the battle step a fifth slower); the routines' symmetric transfer as real
# tail calls; SIMD for the vector maths.
set(WEB_COMPILE_FLAGS -fwasm-exceptions -mtail-call -msimd128)
add_compile_options(${WEB_COMPILE_FLAGS})
# Only the routines' transfers are to be tail calls (those the compiler must make). This
# toolchain's own tail calls pass a struct argument by value as a pointer into the caller's
# stack frame, which the tail call has already given up: a unit ordered to the enemy's base by
# a forwarding override received its own position instead.
add_compile_options(-fno-optimize-sibling-calls)
# The toolchain's libc++ has coroutines only as <experimental/coroutine> (engine_interfaces/
# Coroutine.h), which its own clang calls deprecated.
add_compile_options(-Wno-deprecated-experimental-coroutine)
# Loops the desktop asks to vectorise may not vectorise for wasm's SIMD; that is no fault.
add_compile_options(-Wno-pass-failed)
add_link_options(${WEB_COMPILE_FLAGS} -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
# emcc's optimiser finds acorn where Debian installs Node modules; Node 20's fetch would break
# the generated loader of the checks it runs.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs
  NODE_OPTIONS=--no-experimental-fetch)

add_library(web_libraries INTERFACE)
target_include_directories(web_libraries SYSTEM INTERFACE ${WEB_PREFIX}/include ${WEB_PREFIX}/include/SDL2
  ${WEB_PREFIX}/include/recastnavigation)
target_compile_definitions(web_libraries INTERFACE SPDLOG_COMPILED_LIB SPDLOG_FMT_EXTERNAL)
foreach(library SDL2_mixer SDL2_ttf SDL2_image SDL2 freetype png16 z DetourCrowd Detour Recast pugixml
    spdlog fmt)
  target_link_libraries(web_libraries INTERFACE ${WEB_PREFIX}/lib/lib${library}.a)
endforeach()

# The game, the engine core, the headless backend and the browser's platform pieces; not the
# desktop's libcurl client and threaded table server, whose places src/platform/web/ takes.
list(FILTER ENGINE_SOURCES EXCLUDE REGEX "src/platform/http/(CurlHttpClient|TableServer)\\.cpp$")
list(FILTER ENGINE_SOURCES EXCLUDE REGEX "src/platform/render/ui/FontLocator\\.cpp$")
file(GLOB_RECURSE WEB_PLATFORM_SOURCES CONFIGURE_DEPENDS src/platform/web/*.cpp)
add_library(armorfront_lib STATIC ${ENGINE_SOURCES} ${WEB_PLATFORM_SOURCES})
target_include_directories(armorfront_lib PUBLIC src)
target_link_libraries(armorfront_lib PUBLIC web_libraries)
# The page has no source tree; the commands that start the source's tools (balance) find none
# there and say so.
target_compile_definitions(armorfront_lib PUBLIC ARMORFRONT_SOURCE_ASSETS="/assets" ARMORFRONT_SOURCE_TOOLS="/tools")

# The window front end on the page's canvas: SDL2 on WebGL 2, the same renderers; the page has
# no ALSA to quieten (src/platform/web/WebAlsaErrorLog.cpp).
list(FILTER WINDOW_SOURCES EXCLUDE REGEX "src/platform/(render/ui/FontLocator|sdl/AlsaErrorLog)\\.cpp$")
add_library(armorfront_window STATIC ${WINDOW_SOURCES})
target_link_libraries(armorfront_window PUBLIC armorfront_lib)

set(WEB_DIR ${CMAKE_SOURCE_DIR}/src/platform/web)
set(WEB_OUT ${CMAKE_BINARY_DIR}/web)
# What the page's own script and its tests call: the file system (the stored settings), the
# exported probes of app/WebWindowCommand.cpp through ccall, and memory for their answers.
set(WEB_EXPORTS "-sEXPORTED_RUNTIME_METHODS=['FS','UTF8ToString','ccall','HEAPF32']"
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']")

add_executable(armorfront_page src/app/main.cpp src/app/WebWindowCommand.cpp src/app/SoundDevice.cpp
  src/app/WindowedGame.cpp src/app/CountingAllocator.cpp)
target_link_libraries(armorfront_page PRIVATE armorfront_window)
set_target_properties(armorfront_page PROPERTIES OUTPUT_NAME armorfront SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${WEB_OUT})
target_link_options(armorfront_page PRIVATE -sENVIRONMENT=web -lidbfs.js --js-library=${WEB_DIR}/library_armorfront.js --pre-js=${WEB_DIR}/page_pre.js
  ${WEB_EXPORTS} -sFORCE_FILESYSTEM=1 --preload-file=${ARMORFRONT_WEB_ASSETS}@/)
set_property(TARGET armorfront_page APPEND PROPERTY LINK_DEPENDS ${WEB_DIR}/library_armorfront.js
  ${WEB_DIR}/page_pre.js ${ARMORFRONT_WEB_ASSETS}.stamp)

add_executable(armorfront_node src/app/main.cpp src/app/WebWindowCommand.cpp src/app/SoundDevice.cpp
  src/app/WindowedGame.cpp src/app/CountingAllocator.cpp)
target_link_libraries(armorfront_node PRIVATE armorfront_window)
set_target_properties(armorfront_node PROPERTIES OUTPUT_NAME armorfront-node SUFFIX ".js")
target_link_options(armorfront_node PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
  --js-library=${WEB_DIR}/library_armorfront.js ${WEB_EXPORTS})
set_property(TARGET armorfront_node APPEND PROPERTY LINK_DEPENDS ${WEB_DIR}/library_armorfront.js)
