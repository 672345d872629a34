# Include roots that make the layering a compile-time rule. Sources include headers as
# "<folder>/<file>.h"; each library gets a root in the build tree holding a link to its own
# folder only and passes it to the targets that link it. A header of a layer above is then
# on no include path of the layers below, and including it fails to compile.
function(lanseeker_include_root target folder)
    string(REPLACE "/" "_" root_name "${folder}")
    set(root ${CMAKE_BINARY_DIR}/include_roots/${root_name})
    get_filename_component(link_parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${link_parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    get_target_property(kind ${target} TYPE)
    if(kind STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()

# A library made of every source file of one folder.
function(lanseeker_folder_library target folder)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    add_library(${target} STATIC ${sources})
    lanseeker_include_root(${target} ${folder})
    lanseeker_warnings(${target})
endfunction()
