# The libFuzzer targets, built on their own with clang and AddressSanitizer +
# UndefinedBehaviorSanitizer when ZU_FUZZ is on (bash scripts/zu.sh fuzz).
#
# Clang cannot compile narrow literals to GBK as GCC does (-fexec-charset), so
# the sources are compiled from copies whose non-ASCII literal characters are
# written as their GB18030 bytes (tools/fuzz/gbk_literals.py): the fuzzed code
# handles the same bytes as the program.
#
# Each target lives in tests/<part>/fuzz/ with its seed corpus in
# tests/<part>/fuzz/corpus/<target>/; the list of targets and corpora is
# written to <build>/fuzzers.txt for the script that runs them.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "ZU_FUZZ needs clang: configure with CC=clang CXX=clang++")
endif()

find_package(Qt6 6.4 REQUIRED COMPONENTS Core)
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MHD REQUIRED IMPORTED_TARGET libmicrohttpd)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
include(ZuEmbed)

set(CMAKE_AUTOMOC OFF)
set(ZU_GBK_ROOT ${CMAKE_BINARY_DIR}/gbk)
file(GLOB_RECURSE ZU_FUZZ_INPUTS RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/tests/*/fuzz/*.cpp)
set(ZU_GBK_OUTPUTS)
foreach(rel ${ZU_FUZZ_INPUTS})
  add_custom_command(OUTPUT ${ZU_GBK_ROOT}/${rel}
    COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/tools/fuzz/gbk_literals.py
            ${PROJECT_SOURCE_DIR}/${rel} ${ZU_GBK_ROOT}/${rel}
    DEPENDS ${PROJECT_SOURCE_DIR}/${rel} ${PROJECT_SOURCE_DIR}/tools/fuzz/gbk_literals.py
    VERBATIM)
  list(APPEND ZU_GBK_OUTPUTS ${ZU_GBK_ROOT}/${rel})
endforeach()
add_custom_target(zu_gbk_sources DEPENDS ${ZU_GBK_OUTPUTS})

set(ZU_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)
set(ZU_FUZZ_LIST "")

# zu_add_fuzzer(<name> <folder> SOURCES <paths relative to the project> LIBS ...)
function(zu_add_fuzzer name folder)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  list(TRANSFORM F_SOURCES PREPEND ${ZU_GBK_ROOT}/)
  set_source_files_properties(${F_SOURCES} PROPERTIES GENERATED TRUE)
  add_executable(${name} ${F_SOURCES})
  add_dependencies(${name} zu_gbk_sources)
  target_include_directories(${name} PRIVATE ${ZU_GBK_ROOT}/src)
  target_compile_options(${name} PRIVATE ${ZU_FUZZ_FLAGS})
  target_link_options(${name} PRIVATE ${ZU_FUZZ_FLAGS})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set(ZU_FUZZ_LIST "${ZU_FUZZ_LIST}${name}\t${PROJECT_SOURCE_DIR}/${folder}/corpus/${name}\n" PARENT_SCOPE)
endfunction()

set(text_sources src/web/text.cpp src/web/codecs.cpp)

zu_add_fuzzer(fuzz_text tests/web/fuzz
  SOURCES tests/web/fuzz/fuzz_text.cpp ${text_sources} LIBS Qt6::Core)
zu_add_fuzzer(fuzz_header_rules tests/web/fuzz
  SOURCES tests/web/fuzz/fuzz_header_rules.cpp src/web/header_rules.cpp ${text_sources} LIBS Qt6::Core)
# The character readings (compound surnames) that name rules and the service use.
function(zu_embed_readings target)
  zu_embed_file(${target} zu_readings_chars ${PROJECT_SOURCE_DIR}/data/service/chars.tsv)
  zu_embed_file(${target} zu_readings_surnames ${PROJECT_SOURCE_DIR}/data/surnames.tsv)
endfunction()

zu_add_fuzzer(fuzz_reply_reading tests/naming/fuzz
  SOURCES tests/naming/fuzz/fuzz_reply_reading.cpp src/naming/reply_reading.cpp src/naming/page_texts.cpp
          src/naming/name_rules.cpp src/naming/scoring_texts.cpp src/speech/readings.cpp ${text_sources}
  LIBS Qt6::Core)
zu_embed_readings(fuzz_reply_reading)
zu_add_fuzzer(fuzz_registry_file tests/settings/fuzz
  SOURCES tests/settings/fuzz/fuzz_registry_file.cpp src/settings/registry_file.cpp ${text_sources}
  LIBS Qt6::Core)
zu_add_fuzzer(fuzz_pe_loader tests/decoration/fuzz
  SOURCES tests/decoration/fuzz/fuzz_pe_loader.cpp src/decoration/pe_loader.cpp)

set(service_sources src/service/service_data.cpp src/service/calendar.cpp src/service/numerology.cpp
    src/service/chart.cpp src/service/score.cpp src/service/names.cpp src/service/run_memory.cpp
    src/service/endpoints.cpp src/speech/readings.cpp)
set(service_data ${PROJECT_SOURCE_DIR}/data/service)
function(zu_embed_service_data target)
  zu_embed_file(${target} zu_service_chars ${service_data}/chars.tsv)
  zu_embed_file(${target} zu_service_poetry ${service_data}/poetry.tsv)
  zu_embed_file(${target} zu_service_boy ${service_data}/curated/boy.txt)
  zu_embed_file(${target} zu_service_girl ${service_data}/curated/girl.txt)
  zu_embed_file(${target} zu_service_neutral ${service_data}/curated/neutral.txt)
  zu_embed_file(${target} zu_service_never ${service_data}/curated/never.txt)
  zu_embed_file(${target} zu_service_company ${service_data}/curated/company.txt)
  zu_embed_file(${target} zu_service_numbers ${service_data}/curated/numbers.txt)
  zu_embed_file(${target} zu_service_traps ${service_data}/curated/sound_traps.txt)
  zu_embed_file(${target} zu_service_beyond ${service_data}/curated/beyond_level1.txt)
  zu_embed_readings(${target})
endfunction()
zu_add_fuzzer(fuzz_endpoints tests/service/fuzz
  SOURCES tests/service/fuzz/fuzz_endpoints.cpp ${service_sources} ${text_sources}
  LIBS Qt6::Core)
zu_embed_service_data(fuzz_endpoints)
zu_add_fuzzer(fuzz_http_server tests/service/fuzz
  SOURCES tests/service/fuzz/fuzz_http_server.cpp ${service_sources} src/service/http_server.cpp
          src/service/builtin_service.cpp ${text_sources}
  LIBS Qt6::Core Threads::Threads PkgConfig::MHD)
zu_embed_service_data(fuzz_http_server)

file(WRITE ${CMAKE_BINARY_DIR}/fuzzers.txt "${ZU_FUZZ_LIST}")
