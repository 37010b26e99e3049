# One static library per source folder, made of every source file in it.
# Program code is compiled so that its literals are GBK bytes: the text the
# program stores, sends and shows is GBK. The compiler is told GB18030, GBK's
# superset, which writes every GBK character with the same two bytes and can
# also encode the few characters of the standard headers (the "µs" of
# <chrono>) that GBK lacks.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # clang writes literals only as UTF-8; it builds the fuzz targets, where
  # the bytes of the program's texts do not matter.
  set(VONU_GBK_FLAGS "")
else()
  set(VONU_GBK_FLAGS -finput-charset=UTF-8 -fexec-charset=GB18030)
endif()

function(vonu_library name)
  cmake_parse_arguments(A "" "EXCLUDE" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(A_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${A_EXCLUDE}")
  endif()
  if(NOT srcs)
    # A folder with no code yet still names its dependencies.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${VONU_GBK_FLAGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
endfunction()

# A program made of the given sources, with GBK literals.
function(vonu_program name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${VONU_GBK_FLAGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
endfunction()

# One GoogleTest binary per tested folder: every .cpp of tests/<folder>
# (folder may be nested, as tools/tableserver gives test_tools_tableserver).
# Test sources keep UTF-8 literals; bytes the program must produce are
# written as escapes or compared through the program's own conversions.
function(vonu_tests folder)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" flat ${folder})
  set(name test_${flat})
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE test_support ${A_DEPS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()

# One benchmark binary per area: bench_<area>, from bench/<area>/*.cpp.
function(vonu_bench area)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(bench_${area} ${srcs})
  target_compile_options(bench_${area} PRIVATE ${VONU_GBK_FLAGS})
  target_link_libraries(bench_${area} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
