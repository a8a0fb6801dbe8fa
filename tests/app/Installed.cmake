# Installs the build under PREFIX, then fails unless the installed command takes its content from
# PREFIX/share/patrol/content and plays from it, and draws with the window module installed with it.
#   cmake -DBUILD=build -DPREFIX=dir -DLIBDIR=lib -P Installed.cmake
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
# PREFIX/bin has no module beside the command: the picture is drawn by the one in PREFIX/lib/patrol
# (leaks unchecked under AddressSanitizer, as in every drawing program: tests/desktop/DrawingLeaks.cpp).
execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 LD_DEBUG=files
                        ${PREFIX}/bin/patrol run --fresh --quiet --seconds 0.5 --shot end=${PREFIX}/menu.png
                OUTPUT_QUIET ERROR_VARIABLE loaded RESULT_VARIABLE failed)
set(module ${PREFIX}/${LIBDIR}/patrol/patrol-desktop.so)
if(failed OR NOT EXISTS ${PREFIX}/menu.png)
    message(FATAL_ERROR "the installed command did not draw a picture (exit ${failed}):\n${loaded}")
endif()
string(FIND "${loaded}" "file=${module}" found)
if(found EQUAL -1)
    message(FATAL_ERROR "the installed command did not draw with the installed module ${module}")
endif()
