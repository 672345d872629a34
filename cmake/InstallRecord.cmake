# The record of what `cmake --install` wrote, for the `uninstall` target: every path as it was
# actually written (with $DESTDIR in front, so uninstalling a staged install touches only the
# stage), and the folders the install created, which uninstall removes again once empty.
# lanseeker_install_record_begin() comes before every other install rule, ..._end() after them.

# The folders the install writes into, relative to the prefix; `conf` stands for the folder of
# the editable configuration. A folder missing before the install, and all below it, is one the
# install created. A folder reached some other way counts as someone else's and stays.
set(LANSEEKER_INSTALL_FOLDERS bin lib/lanseeker share/lanseeker share/doc/lanseeker share/applications
    share/icons/hicolor/256x256/apps share/man/man1 share/metainfo conf)

function(lanseeker_install_record_begin)
    install(CODE "set(LANSEEKER_INSTALL_FOLDERS \"${LANSEEKER_INSTALL_FOLDERS}\")")
    install(CODE [[
        set(LANSEEKER_MISSING_FOLDERS)
        foreach(folder IN LISTS LANSEEKER_INSTALL_FOLDERS)
            if(folder STREQUAL "conf")
                set(path "$ENV{DESTDIR}${LANSEEKER_CONF_DIR}")
            else()
                set(path "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${folder}")
            endif()
            while(NOT EXISTS "${path}" AND NOT IS_SYMLINK "${path}")
                list(APPEND LANSEEKER_MISSING_FOLDERS "${path}")
                get_filename_component(path "${path}" DIRECTORY)
            endwhile()
        endforeach()
    ]])
endfunction()

function(lanseeker_install_record_end record)
    install(CODE "set(LANSEEKER_INSTALLED_LIST \"${record}\")")
    install(CODE [[
        if(NOT LANSEEKER_PACKAGING)
            set(created ${LANSEEKER_MISSING_FOLDERS})
            # A folder that an earlier install here created is still ours.
            if(EXISTS "${LANSEEKER_INSTALLED_LIST}.folders")
                file(STRINGS "${LANSEEKER_INSTALLED_LIST}.folders" earlier)
                list(APPEND created ${earlier})
            endif()
            set(written)
            set(folders)
            # The manifest leaves $DESTDIR out; the record holds what was really written.
            foreach(path IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
                set(path "$ENV{DESTDIR}${path}")
                list(APPEND written "${path}")
                get_filename_component(folder "${path}" DIRECTORY)
                while(NOT folder STREQUAL "/" AND NOT folder STREQUAL "")
                    list(APPEND folders "${folder}")
                    get_filename_component(folder "${folder}" DIRECTORY)
                endwhile()
            endforeach()
            list(REMOVE_DUPLICATES folders)
            # Of the folders above what was written: those created, or below one created.
            set(kept)
            foreach(folder IN LISTS folders)
                set(above "${folder}")
                while(NOT above STREQUAL "/" AND NOT above STREQUAL "")
                    list(FIND created "${above}" index)
                    if(NOT index EQUAL -1)
                        list(APPEND kept "${folder}")
                        break()
                    endif()
                    get_filename_component(above "${above}" DIRECTORY)
                endwhile()
            endforeach()
            list(JOIN written "\n" written)
            list(JOIN kept "\n" kept)
            file(WRITE "${LANSEEKER_INSTALLED_LIST}" "${written}\n")
            file(WRITE "${LANSEEKER_INSTALLED_LIST}.folders" "${kept}\n")
        endif()
    ]])
endfunction()
