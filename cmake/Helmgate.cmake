# Shared build settings and helpers for every unit.

find_package(Threads REQUIRED)
find_package(GTest REQUIRED)

set(HELMGATE_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
if(HELMGATE_WERROR)
    # Only where we choose: a newer compiler's new warnings must not stop a user's or a packager's build.
    list(APPEND HELMGATE_WARNINGS -Werror)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 at -O3 misreads the standard library's own code after inlining: a std::string prepend ("x" + text)
    # as an overlapping memcpy of an impossible size, a vector grown past a few bytes as a read or write out of
    # bounds, strings in a table of cases as read before they are set. Every unit that builds strings or records
    # that way is hit, so these stay off in that compiler's Release builds only; the RelWithDebInfo trees keep
    # them.
    set(gcc12_release_off -Wno-restrict -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread
        -Wno-maybe-uninitialized)
    list(APPEND HELMGATE_WARNINGS "$<$<CONFIG:Release>:${gcc12_release_off}>")
endif()

if(HELMGATE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # GCC 12's flow analysis under ASan at -O2 reports uninitialised reads inside the standard library's own
        # std::function and std::regex; the sanitizers themselves check the real thing.
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
    add_link_options(-fsanitize=address,undefined)
endif()
if(HELMGATE_FUZZ)
    # Coverage for everything linked into a fuzzer; the fuzzer's own main comes from -fsanitize=fuzzer.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(HELMGATE_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # The same false reports under ThreadSanitizer, there inside std::optional at -O1.
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
    add_link_options(-fsanitize=thread)
endif()

# Where the build puts the programs and libraries, so that tests and scripts find them in one place.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

# helmgate_target_defaults(target): warnings and include root for one of our own targets.
function(helmgate_target_defaults target)
    target_compile_options(${target} PRIVATE ${HELMGATE_WARNINGS})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# helmgate_add_test(NAME name SOURCES ... [LIBS ...] [LABELS ...] [ENV ...])
# One googletest executable, registered as one ctest entry. Label "threaded" puts it in the ThreadSanitizer run.
function(helmgate_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
    if(HELMGATE_FUZZ OR (HELMGATE_TSAN AND NOT "threaded" IN_LIST T_LABELS))
        return()
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    helmgate_target_defaults(${T_NAME})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "HELMGATE_BIN=${CMAKE_BINARY_DIR}/bin;HELMGATE_LIB=${CMAKE_BINARY_DIR}/lib;HELMGATE_SOURCE=${CMAKE_SOURCE_DIR};${T_ENV}")
    if(T_LABELS)
        set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
    endif()
endfunction()

# helmgate_add_fuzzer(NAME name SOURCES ... [LIBS ...] [SECONDS n])
# A libFuzzer target; built only in the fuzzing tree (clang, HELMGATE_FUZZ=ON) and run there for a bounded time.
function(helmgate_add_fuzzer)
    cmake_parse_arguments(F "" "NAME;SECONDS" "SOURCES;LIBS" ${ARGN})
    if(NOT HELMGATE_FUZZ)
        return()
    endif()
    if(NOT F_SECONDS)
        set(F_SECONDS 5)
    endif()
    add_executable(${F_NAME} ${F_SOURCES})
    helmgate_target_defaults(${F_NAME})
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS} Threads::Threads)
    set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    add_test(NAME ${F_NAME} COMMAND ${F_NAME} -max_total_time=${F_SECONDS} -rss_limit_mb=2048)
    set_tests_properties(${F_NAME} PROPERTIES LABELS "fuzz" TIMEOUT 120)
endfunction()
