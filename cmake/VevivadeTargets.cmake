# How the program's libraries are made, so no folder needs a CMakeLists.txt.

# The Qt modules every library of the program links; one set keeps the
# shared precompiled header valid for all of them.
add_library(vv_qt INTERFACE)
target_link_libraries(vv_qt INTERFACE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Sql Qt6::Network)

add_library(vv_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
target_link_libraries(vv_pch PUBLIC vv_qt)
target_precompile_headers(vv_pch PRIVATE
    <QtCore/QtCore> <QtGui/QtGui> <QtWidgets/QtWidgets> <QtSql/QtSql> <QtNetwork/QtNetwork>)

# vv_add_library(<folder under src/>)
# A static library vv_<folder> ("/" becomes "_") of every .cpp, .h and .qrc in
# src/<folder> and below, when there is any. It links every library made
# before it and the outside libraries listed in VV_LIBS_<folder> (and, kept
# from its users' compile flags, in VV_PRIVATE_LIBS_<folder>); its folder is
# on its users' include path. Appends it to VV_LIBRARIES.
function(vv_add_library folder)
    set(dir ${PROJECT_SOURCE_DIR}/src/${folder})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
    if(NOT sources)
        return()
    endif()
    string(REPLACE "/" "_" id ${folder})
    set(name vv_${id})
    add_library(${name} STATIC ${sources})
    # moc does not notice a header that the glob added. It does re-run when a
    # file CMake read changes, so the source list is written to a file that is
    # read back, and rewritten only when the glob's result changes.
    set(list_file ${CMAKE_BINARY_DIR}/sources/${name}.cmake)
    file(CONFIGURE OUTPUT ${list_file} CONTENT "# ${sources}\n")
    include(${list_file})
    target_include_directories(${name} PUBLIC ${dir})
    target_link_libraries(${name} PUBLIC vv_qt ${VV_LIBRARIES} ${VV_LIBS_${id}})
    target_link_libraries(${name} PRIVATE ${VV_PRIVATE_LIBS_${id}})
    if(VV_OWN_PCH_${id})
        target_precompile_headers(${name} PRIVATE <QtCore/QtCore> <QtWidgets/QtWidgets>)
    else()
        target_precompile_headers(${name} REUSE_FROM vv_pch)
    endif()
    list(APPEND VV_LIBRARIES ${name})
    set(VV_LIBRARIES ${VV_LIBRARIES} PARENT_SCOPE)
endfunction()
