# Removes every file and link that `cmake --install` recorded in INSTALLED_LIST (as written, with
# $DESTDIR in front for a staged install), then the folders that install created, where they are
# empty now; nothing else.
if(NOT EXISTS "${INSTALLED_LIST}")
    message(FATAL_ERROR "Nothing to uninstall: ${INSTALLED_LIST} is missing (run cmake --install first)")
endif()
file(STRINGS "${INSTALLED_LIST}" installed)
foreach(path IN LISTS installed)
    if(IS_SYMLINK "${path}" OR EXISTS "${path}")
        message(STATUS "Removing: ${path}")
        file(REMOVE "${path}")
    endif()
endforeach()
set(folders)
if(EXISTS "${INSTALLED_LIST}.folders")
    file(STRINGS "${INSTALLED_LIST}.folders" folders)
endif()
# Deepest first, so a parent is empty by the time it is tried.
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
    # rmdir takes only an empty folder, so whatever someone else put there since stays.
    execute_process(COMMAND rmdir "${folder}" RESULT_VARIABLE not_empty ERROR_QUIET)
    if(NOT not_empty)
        message(STATUS "Removing folder: ${folder}")
    endif()
endforeach()
file(REMOVE "${INSTALLED_LIST}" "${INSTALLED_LIST}.folders")
