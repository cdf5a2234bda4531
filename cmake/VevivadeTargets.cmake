# How the program's libraries are made, so no folder needs a CMakeLists.txt.

# The Qt modules every library of the program links.
add_library(vv_qt INTERFACE)
target_link_libraries(vv_qt INTERFACE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::Network)

# vv_moc(<target> <sources>)
# The meta-object code of the sources, made without the target's include
# path (see MocSources.cmake), which makes it fast. Every header and source
# is handed to the script, which finds the ones declaring a meta-object each
# time one of them changes: a file that gains one needs no new configure run.
function(vv_moc target sources)
    list(FILTER sources INCLUDE REGEX "\\.(h|cpp)$")
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
    set(list_file ${out}/sources.cmake)
    file(CONFIGURE OUTPUT ${list_file} CONTENT "set(VV_MOC_SOURCES \"${sources}\")\n")
    set(script ${PROJECT_SOURCE_DIR}/cmake/MocSources.cmake)
    # A source file declaring a meta-object includes its own <name>.moc.
    set(own_mocs)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.cpp$")
            get_filename_component(name ${source} NAME_WE)
            file(STRINGS ${source} includes_moc REGEX "^#include \"${name}\\.moc\"")
            if(includes_moc)
                list(APPEND own_mocs ${out}/${name}.moc)
            endif()
        endif()
    endforeach()
    add_custom_command(
        OUTPUT ${out}/mocs.cpp ${own_mocs}
        COMMAND ${CMAKE_COMMAND} -DMOC=$<TARGET_FILE:Qt6::moc> -DLIST=${list_file} -DOUT=${out}
                -P ${script}
        DEPENDS ${sources} ${list_file} ${script} Qt6::moc
        COMMENT "moc ${target}" VERBATIM)
    # A command only one library uses waits for every library that one links
    # to be built, which chains the libraries' builds one after another. Used
    # by a target with no dependencies as well, it waits for none.
    add_custom_target(${target}_mocs DEPENDS ${out}/mocs.cpp ${own_mocs})
    # Compiled apart like any generated file; a source file's own .moc is
    # found through the include path.
    target_sources(${target} PRIVATE ${out}/mocs.cpp)
    set_source_files_properties(${out}/mocs.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    target_include_directories(${target} PRIVATE ${out})
endfunction()

# vv_add_library(<folder under src/>)
# A library vv_<folder> ("/" becomes "_") of every .cpp, .h and .qrc in
# src/<folder> and below, when there is any. It links every library made
# before it and the outside libraries listed in VV_LIBS_<folder> (and,
# without passing their flags on, VV_PRIVATE_LIBS_<folder>); its folder
# is on its users' include path. Appends it to VV_LIBRARIES. The library is
# static, or shared when VV_LIBRARY_TYPE says so.
function(vv_add_library folder)
    set(dir ${PROJECT_SOURCE_DIR}/src/${folder})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
    if(NOT sources)
        return()
    endif()
    string(REPLACE "/" "_" id ${folder})
    set(name vv_${id})
    add_library(${name} ${VV_LIBRARY_TYPE} ${sources})
    vv_moc(${name} "${sources}")
    target_include_directories(${name} PUBLIC ${dir})
    target_link_libraries(${name} PUBLIC vv_qt ${VV_LIBRARIES} ${VV_LIBS_${id}})
    # Libraries whose compile flags must not reach the users of this one.
    target_link_libraries(${name} PRIVATE ${VV_PRIVATE_LIBS_${id}})
    list(APPEND VV_LIBRARIES ${name})
    set(VV_LIBRARIES ${VV_LIBRARIES} PARENT_SCOPE)
endfunction()
