# cmake -DMOC=<moc> -DLIST=<file setting VV_MOC_SOURCES> -DOUT=<folder> -P MocSources.cmake
#
# Runs moc on every listed file that declares a meta-object: a header's
# output goes into <OUT>/mocs.cpp, a source file's into <OUT>/<name>.moc,
# which that file includes. moc is given no include path: it then reads only
# the file itself, a tenth of a second instead of seconds spent reading the
# Qt headers again for every file. A header whose signals or properties use
# a type that needs its full declaration includes that type's header itself.
# Outputs are rewritten only when their content changes, so an edit that
# changes no meta-object recompiles nothing.
include(${LIST})

function(write_if_changed path content)
    if(EXISTS ${path})
        file(READ ${path} old)
        if(old STREQUAL content)
            return()
        endif()
    endif()
    file(WRITE ${path} "${content}")
endfunction()

set(includes "// Generated: the meta-object code of this library's headers.\n")
foreach(source IN LISTS VV_MOC_SOURCES)
    file(STRINGS ${source} declares REGEX "^[ \t]*(Q_OBJECT|Q_GADGET|Q_NAMESPACE)" LIMIT_COUNT 1)
    if(NOT declares)
        continue()
    endif()
    get_filename_component(name ${source} NAME_WE)
    if(source MATCHES "\\.h$")
        set(output ${OUT}/moc_${name}.cpp.new)
        string(APPEND includes "#include \"moc_${name}.cpp\"\n")
    else()
        set(output ${OUT}/${name}.moc.new)
    endif()
    execute_process(COMMAND ${MOC} ${source} -o ${output} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "moc failed on ${source}")
    endif()
    file(READ ${output} generated)
    file(REMOVE ${output})
    string(REGEX REPLACE "\\.new$" "" output ${output})
    write_if_changed(${output} "${generated}")
endforeach()
write_if_changed(${OUT}/mocs.cpp "${includes}")
