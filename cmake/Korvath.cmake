# korvath_library(<folder> [DEPS <targets>...])
# Every .cpp of the folder goes into one static library named after it; headers are
# included as "<folder>/<unit>.h" from the source root.
function(korvath_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    # Headers only, so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# korvath_tests(<folder> [DEPS <targets>...])
# Every .cpp under tests/<folder> becomes part of one GoogleTest binary; each test case is
# registered with CTest under the label of its folder.
function(korvath_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target test_${folder})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  gtest_discover_tests(${target}
    PROPERTIES LABELS ${folder}
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# korvath_fuzz(<name> SOURCES <files>... DEPS <targets>... [MAX_LEN <bytes>])
# A libFuzzer target and its bounded CTest run (label "fuzz"). The target's
# LLVMFuzzerInitialize (tests/fuzz/FuzzSeeds.h) writes its seed corpus into the folder
# named by KORVATH_FUZZ_SEEDS before libFuzzer reads it. MAX_LEN raises libFuzzer's input
# size for file formats whose size checks only inputs of that size reach.
set(KORVATH_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs under CTest")
function(korvath_fuzz name)
  cmake_parse_arguments(ARG "" "MAX_LEN" "SOURCES;DEPS" ${ARGN})
  set(max_len)
  if(ARG_MAX_LEN)
    set(max_len -max_len=${ARG_MAX_LEN})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus/${name})
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -E env KORVATH_FUZZ_SEEDS=${corpus}
            $<TARGET_FILE:${name}> -max_total_time=${KORVATH_FUZZ_SECONDS} -rss_limit_mb=2048
            -timeout=10 -print_final_stats=1 ${max_len} ${corpus})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()
