# Installs the build under PREFIX, then fails unless the installed command takes its content from
# PREFIX/share/patrol/content and plays from it.
#   cmake -DBUILD=build -DPREFIX=dir -P Installed.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} --component Unspecified
                OUTPUT_QUIET RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cmake --install failed (exit ${failed})")
endif()
execute_process(COMMAND ${PREFIX}/bin/patrol run --help OUTPUT_VARIABLE help RESULT_VARIABLE failed)
string(FIND "${help}" "${PREFIX}/share/patrol/content" found)
if(failed OR found EQUAL -1)
    message(FATAL_ERROR "the installed command does not default to ${PREFIX}/share/patrol/content:\n${help}")
endif()
execute_process(COMMAND ${PREFIX}/bin/patrol run --fresh --quiet --seconds 1 RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "the installed command did not play from its own content (exit ${failed})")
endif()
