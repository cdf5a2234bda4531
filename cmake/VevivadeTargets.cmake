# How the program's libraries are made, so no folder needs a CMakeLists.txt.

# The Qt modules every library of the program links.
add_library(vv_qt INTERFACE)
target_link_libraries(vv_qt INTERFACE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::Network)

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
    # moc does not notice a header that the glob added. It does re-run when a
    # file CMake read changes, so the source list is written to a file that is
    # read back, and rewritten only when the glob's result changes.
    set(list_file ${CMAKE_BINARY_DIR}/sources/${name}.cmake)
    file(CONFIGURE OUTPUT ${list_file} CONTENT "# ${sources}\n")
    include(${list_file})
    target_include_directories(${name} PUBLIC ${dir})
    target_link_libraries(${name} PUBLIC vv_qt ${VV_LIBRARIES} ${VV_LIBS_${id}})
    # Libraries whose compile flags must not reach the users of this one.
    target_link_libraries(${name} PRIVATE ${VV_PRIVATE_LIBS_${id}})
    list(APPEND VV_LIBRARIES ${name})
    set(VV_LIBRARIES ${VV_LIBRARIES} PARENT_SCOPE)
endfunction()
