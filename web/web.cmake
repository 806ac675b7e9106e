# The web build: chromasweep.js and chromasweep.wasm, and the page around
# them, in site/ of the build folder.
add_library(chromasweep_web_core STATIC
  driver.cpp random/random.cpp automaton/grid.cpp automaton/sweeps.cpp palette/palette.cpp
  graphics/startup.cpp
  platform/graph.cpp platform/svga256.cpp platform/images.cpp platform/keyboard.cpp
  platform/console.cpp platform/clock.cpp platform/memdisplay.cpp platform/placement.cpp
  platform/stopsignals.cpp platform/terminal.cpp)
target_include_directories(chromasweep_web_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
# The SSE2 kernel, which the compiler turns into WebAssembly SIMD (every
# current browser has it); at -O3: smaller code made it several times slower.
add_library(sweep_web OBJECT automaton/sweepkernel.cpp)
target_include_directories(sweep_web PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(sweep_web PRIVATE SWEEPKERNEL=sweepsse2)
target_compile_options(sweep_web PRIVATE -O3 -msimd128 -msse2)
add_library(sweep_web_portable OBJECT automaton/sweepkernel.cpp)
target_include_directories(sweep_web_portable PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(sweep_web_portable PRIVATE SWEEPKERNEL=sweepportable SWEEPNOSIMD)
target_compile_options(sweep_web_portable PRIVATE -O3)
target_sources(chromasweep_web_core PRIVATE $<TARGET_OBJECTS:sweep_web>
  $<TARGET_OBJECTS:sweep_web_portable>)
target_compile_definitions(chromasweep_web_core PRIVATE CHROMASWEEP_SSE2_KERNEL)
target_compile_options(chromasweep_web_core PRIVATE -O2 -msimd128)

add_executable(chromasweep_web web/webmain.cpp platform/canvasdisplay.cpp)
set_target_properties(chromasweep_web PROPERTIES OUTPUT_NAME chromasweep SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/site)
target_compile_options(chromasweep_web PRIVATE -O2 -msimd128)
target_link_libraries(chromasweep_web PRIVATE chromasweep_web_core)
# ASYNCIFY lets the driver run unchanged: it gives way at the key test. One
# module instance per run (the program's start-up runs once per process).
target_link_options(chromasweep_web PRIVATE -O2 -msimd128 -sASYNCIFY -sMODULARIZE=1
  -sEXPORT_NAME=createChromasweep -sENVIRONMENT=web -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  -sFILESYSTEM=0 "-sEXPORTED_RUNTIME_METHODS=['callMain']" -sINITIAL_MEMORY=33554432)
# The page is one file: its style and script are put inside it, so that it
# asks for nothing but itself, chromasweep.js and chromasweep.wasm.
file(READ web/page.css PAGECSS)
file(READ web/page.js PAGEJS)
configure_file(web/index.html ${CMAKE_BINARY_DIR}/site/index.html @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS web/page.css web/page.js
  web/index.html)
