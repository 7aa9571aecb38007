# Build helpers shared by every folder.

# The Windows and COM headers, precompiled once and reused by every module folder.
add_library(rk_pch OBJECT ${CMAKE_SOURCE_DIR}/platform/pch.cpp)
target_include_directories(rk_pch PUBLIC ${CMAKE_SOURCE_DIR})
target_precompile_headers(rk_pch PRIVATE ${CMAKE_SOURCE_DIR}/platform/windows_headers.h)

set(RK_SYSTEM_LIBRARIES ole32 oleaut32 uuid user32 gdi32 msimg32 advapi32 shlwapi version comdlg32 urlmon comctl32 shell32)

# rk_object_library(NAME SOURCE...): objects with the module's headers and flags. Object libraries keep
# the objects that only register themselves (a static library would drop them).
function(rk_object_library name)
  add_library(${name} OBJECT ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_precompile_headers(${name} REUSE_FROM rk_pch)
endfunction()

# rk_objects(NAME SOURCE...): one folder's share of the product module.
function(rk_objects name)
  rk_object_library(${name} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY RK_MODULE_OBJECTS ${name})
endfunction()

# rk_module(NAME OBJECTS lib... DESCRIPTION file.cpp SOURCES file.cpp... RESOURCES file.rc... DEF file.def):
# an in-process server. A writer program linked from the same objects and description writes the type
# library from the class descriptions, and the module embeds it as its first TYPELIB resource.
function(rk_module name)
  cmake_parse_arguments(RK "" "DEF;DESCRIPTION" "OBJECTS;RESOURCES;SOURCES" ${ARGN})
  set(objects)
  foreach(library ${RK_OBJECTS})
    list(APPEND objects $<TARGET_OBJECTS:${library}>)
  endforeach()
  add_executable(${name}_typelib ${CMAKE_SOURCE_DIR}/tools/typelib/write_typelib.cpp ${RK_DESCRIPTION} ${objects})
  target_include_directories(${name}_typelib PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name}_typelib PRIVATE ${RK_SYSTEM_LIBRARIES})
  set_target_properties(${name}_typelib PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
  set(tlb ${CMAKE_CURRENT_BINARY_DIR}/${name}.tlb)
  add_custom_command(OUTPUT ${tlb}
    COMMAND ${RK_WINE_RUN} $<TARGET_FILE:${name}_typelib> ${tlb}
    DEPENDS ${name}_typelib VERBATIM COMMENT "Writing the type library of ${name}")
  set(typelib_rc ${CMAKE_CURRENT_BINARY_DIR}/${name}_typelib.rc)
  file(GENERATE OUTPUT ${typelib_rc} CONTENT "1 TYPELIB \"${tlb}\"\n")
  set_source_files_properties(${typelib_rc} PROPERTIES OBJECT_DEPENDS ${tlb})
  add_library(${name} MODULE ${RK_SOURCES} ${RK_DESCRIPTION} ${objects} ${RK_RESOURCES} ${typelib_rc} ${RK_DEF})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/resources)
  target_link_libraries(${name} PRIVATE ${RK_SYSTEM_LIBRARIES})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".ocx")
endfunction()
