# Removes every file and link that `cmake --install` recorded in INSTALLED_LIST, then the folders
# of LanSeeker's own that are left empty; nothing else.
if(NOT EXISTS "${INSTALLED_LIST}")
    message(FATAL_ERROR "Nothing to uninstall: ${INSTALLED_LIST} is missing (run cmake --install first)")
endif()
file(STRINGS "${INSTALLED_LIST}" installed)
set(folders)
foreach(path ${installed})
    if(IS_SYMLINK "${path}" OR EXISTS "${path}")
        message(STATUS "Removing: ${path}")
        file(REMOVE "${path}")
    endif()
    # Folders named after the program are its own; shared ones (bin, share/man/man1) stay.
    get_filename_component(folder "${path}" DIRECTORY)
    while(folder MATCHES "/lanseeker(/|$)")
        list(APPEND folders "${folder}")
        get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
endforeach()
list(REMOVE_DUPLICATES folders)
# Deepest first, so a parent is empty by the time it is tried.
list(SORT folders ORDER DESCENDING)
foreach(folder ${folders})
    # rmdir takes only an empty folder, so whatever someone else put there stays.
    execute_process(COMMAND rmdir "${folder}" RESULT_VARIABLE ignored ERROR_QUIET)
endforeach()
file(REMOVE "${INSTALLED_LIST}")
