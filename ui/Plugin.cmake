# helmgate_add_plugin(NAME name SOURCES ... [LIBS ...])
# A plug-in module: a shared library loaded with dlopen that exports only RunDLL. Its own symbols are hidden
# (hidden visibility, no GNU unique symbols, a version script), so that two modules, even two built from the same
# sources, never share a class's statics; its code goes into namespace HG_PLUGIN_NAMESPACE, set here to a name of
# the module's own. Links the ui layer, the platform layer and, when it exists, the shared units (hgshared).
# The module is <build>/lib/lib<name>.so.

set(HELMGATE_PLUGIN_EXPORTS "${CMAKE_BINARY_DIR}/helmgate-plugin.map" CACHE INTERNAL "export list of plug-in modules")
file(WRITE "${HELMGATE_PLUGIN_EXPORTS}" "{\n  global: RunDLL;\n  local: *;\n};\n")

function(helmgate_add_plugin)
    cmake_parse_arguments(P "" "NAME" "SOURCES;LIBS" ${ARGN})
    if(NOT P_NAME OR NOT P_SOURCES)
        message(FATAL_ERROR "helmgate_add_plugin needs NAME and SOURCES")
    endif()
    add_library(${P_NAME} MODULE ${P_SOURCES})
    helmgate_target_defaults(${P_NAME})
    string(MAKE_C_IDENTIFIER "plugin_${P_NAME}" namespace)
    set_target_properties(${P_NAME} PROPERTIES
        AUTOMOC ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        LINK_DEPENDS "${HELMGATE_PLUGIN_EXPORTS}")
    target_compile_definitions(${P_NAME} PRIVATE HG_PLUGIN_NAMESPACE=${namespace})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # Inline statics and template statics would otherwise be STB_GNU_UNIQUE: one copy for the whole process.
        target_compile_options(${P_NAME} PRIVATE -fno-gnu-unique)
    endif()
    target_link_options(${P_NAME} PRIVATE "LINKER:--version-script=${HELMGATE_PLUGIN_EXPORTS}")
    target_link_libraries(${P_NAME} PRIVATE hgui platform Qt6::Widgets ${P_LIBS})
    if(TARGET hgshared)
        target_link_libraries(${P_NAME} PRIVATE hgshared)
    endif()
endfunction()
