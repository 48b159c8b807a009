# On Windows every program of the project runs with UTF-8 as its ANSI code page, through a manifest: the
# tools take arguments and paths in UTF-8 as on Linux, and the tests can name folders with Polish
# letters. Elsewhere nothing is done.

# swde20_utf8_code_page(DIR): gives the manifest to every executable defined in DIR and below it.
function(swde20_utf8_code_page dir)
    if(NOT WIN32)
        return()
    endif()
    set(manifest ${PROJECT_SOURCE_DIR}/cmake/utf8-code-page.manifest)
    if(MSVC)
        set(source ${manifest}) # the linker embeds a .manifest source
    else()
        set(source ${PROJECT_BINARY_DIR}/utf8-code-page.rc)
        # CREATEPROCESS_MANIFEST_RESOURCE_ID (1) of type RT_MANIFEST (24).
        file(CONFIGURE OUTPUT ${source} CONTENT "1 24 \"${manifest}\"\n")
    endif()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            target_sources(${target} PRIVATE ${source})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        swde20_utf8_code_page(${subdir})
    endforeach()
endfunction()
