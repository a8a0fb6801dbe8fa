# The id of this build, which the command and its window module both compile in: the module takes
# the engine and the game from the command, so it fits only the build whose headers and compiler
# settings it was made with. The id is a hash of every header of the source tree (not the tests',
# benchmarks' or fuzz targets') and of those settings, written to BuildId.h as the build runs
# whenever a header changes; WriteBuildId.cmake rewrites it only when the id differs, so that only
# the two files including it compile again.
set(build_id_dir ${PROJECT_BINARY_DIR}/generated)
set(build_id_header ${build_id_dir}/BuildId.h)
set(build_id_inputs ${build_id_dir}/build-id-inputs.txt)

file(GLOB_RECURSE build_id_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/*.h)
list(FILTER build_id_headers EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/(build[^/]*|tests|bench|fuzz|\\.[^/]*)/")
list(SORT build_id_headers)
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
string(CONCAT inputs "patrol ${PROJECT_VERSION}, ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}, "
              "${CMAKE_BUILD_TYPE}: ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}}, sanitize "
              "${PATROL_SANITIZE} ${PATROL_SANITIZE_FLOATS} ${PATROL_TSAN} ${PATROL_FUZZ}\n")
foreach(header IN LISTS build_id_headers)
    string(APPEND inputs "${header}\n")
endforeach()
set(previous "")
if(EXISTS ${build_id_inputs})
    file(READ ${build_id_inputs} previous)
endif()
if(NOT previous STREQUAL inputs)
    file(WRITE ${build_id_inputs} "${inputs}")
endif()

add_custom_command(OUTPUT ${build_id_header}
                   COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DINPUTS=${build_id_inputs}
                           -DOUT=${build_id_header} -P ${PROJECT_SOURCE_DIR}/cmake/WriteBuildId.cmake
                   DEPENDS ${build_id_headers} ${build_id_inputs} ${PROJECT_SOURCE_DIR}/cmake/WriteBuildId.cmake
                   COMMENT "The build id of the command and its window module"
                   VERBATIM)
add_custom_target(patrol-build-id DEPENDS ${build_id_header})

# Makes `target` compile with BuildId.h (#include "BuildId.h").
function(patrol_uses_build_id target)
    target_include_directories(${target} PRIVATE ${build_id_dir})
    add_dependencies(${target} patrol-build-id)
endfunction()
