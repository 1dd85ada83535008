# quellix_add_layer(<folder> [LINKS <libraries...>])
#
# Makes the folder one static library, quellix_<folder>, that links only what LINKS names (the
# layers below it and the Qt modules it uses). Its headers are reached as "<folder>/X.h" through a
# folder of its own in the build tree that holds nothing but a link to the source folder; a target
# sees that folder only through linking, so a file that includes a header of a higher layer does
# not build.
function(quellix_add_layer folder)
    cmake_parse_arguments(L "" "" "LINKS" ${ARGN})
    set(target quellix_${folder})
    add_library(${target} STATIC)
    set(include_root ${CMAKE_BINARY_DIR}/layers/${folder})
    file(MAKE_DIRECTORY ${include_root})
    if(NOT EXISTS ${include_root}/${folder})
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_root}/${folder} SYMBOLIC)
    endif()
    target_include_directories(${target} PUBLIC ${include_root})
    target_link_libraries(${target} PUBLIC ${L_LINKS})
endfunction()
