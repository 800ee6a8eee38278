# Build helpers: one library per folder, bundles as directories, one test program per folder.

set(JUSK_RESOURCES_DIR ${CMAKE_SOURCE_DIR}/resources)

function(_jusk_folder_for_target target out)
  set(map
    foundation platform/foundation coredata platform/coredata cloudkit platform/cloudkit
    intents platform/intents ui platform/ui render platform/render widgetkit platform/widgetkit
    store store widgetdata widgetdata widgets widgets tools tools)
  list(FIND map ${target} i)
  math(EXPR j "${i} + 1")
  list(GET map ${j} folder)
  set(${out} ${folder} PARENT_SCOPE)
endfunction()

# jusk_library(NAME FOLDER DEPS...): a static library of every .cpp in FOLDER (an interface
# library while the folder has none yet).
function(jusk_library name folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# Copies resources/ into DIR at build time (again whenever a resource changes) and writes
# DIR/Info.plist from INFO_PLIST_IN.
function(_jusk_resources stamp_target dir info_plist_in)
  file(GLOB_RECURSE res CONFIGURE_DEPENDS ${JUSK_RESOURCES_DIR}/*)
  set(stamp ${CMAKE_BINARY_DIR}/stamps/${stamp_target}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${JUSK_RESOURCES_DIR} ${dir}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${res}
    COMMENT "Copying resources into ${dir}")
  add_custom_target(${stamp_target} ALL DEPENDS ${stamp})
  if(EXISTS ${info_plist_in})
    configure_file(${info_plist_in} ${dir}/Info.plist @ONLY)
  endif()
endfunction()

# jusk_bundle(NAME DEPS...): NAME/main.cpp built into build/NAME.appex/NAME with NAME/Info.plist.in.
function(jusk_bundle name)
  set(dir ${CMAKE_BINARY_DIR}/${name}.appex)
  _jusk_resources(${name}_resources ${dir} ${CMAKE_SOURCE_DIR}/${name}/Info.plist.in)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp)
  if(srcs)
    add_executable(${name} ${srcs})
    target_link_libraries(${name} PRIVATE ${ARGN})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir})
    add_dependencies(${name} ${name}_resources)
  endif()
endfunction()

# jusk_tool(NAME FOLDER DEPS...): a developer program written to build/NAME.
function(jusk_tool name folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  # The tools' bundle is the build directory itself: they find the data model, the default
  # settings and the tables there, next to their Info.plist (tools/Info.plist.in).
  if(NOT TARGET tools_bundle)
    _jusk_resources(tools_bundle ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}/tools/Info.plist.in)
  endif()
  add_dependencies(${name} tools_bundle)
endfunction()

function(jusk_test_bundle dir)
  set(JUSK_TEST_BUNDLE ${dir} PARENT_SCOPE)
  _jusk_resources(tests_bundle ${dir} ${CMAKE_SOURCE_DIR}/tests/Info.plist.in)
endfunction()

# jusk_tests(TARGET): every tests/<folder>/*.cpp into one program, build/tests/<TARGET>_tests,
# with the tests' own main.
function(jusk_tests target)
  _jusk_folder_for_target(${target} folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  set(exe ${target}_tests)
  add_executable(${exe} ${srcs})
  if(NOT TARGET jusk_test_main)
    add_library(jusk_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
    target_link_libraries(jusk_test_main PUBLIC GTest::gtest)
  endif()
  if(target STREQUAL "tools")
    target_link_libraries(${exe} PRIVATE widgets GTest::gtest GTest::gmock jusk_test_main)
  else()
    target_link_libraries(${exe} PRIVATE ${target} GTest::gtest GTest::gmock jusk_test_main)
  endif()
  target_compile_definitions(${exe} PRIVATE
    JUSK_SOURCE_DIR="${CMAKE_SOURCE_DIR}" JUSK_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set_target_properties(${exe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${JUSK_TEST_BUNDLE})
  add_dependencies(${exe} tests_bundle)
  # The program's main (tests/support/TestMain.cpp) sets the zone and locale the tests expect.
  gtest_discover_tests(${exe} WORKING_DIRECTORY ${JUSK_TEST_BUNDLE} DISCOVERY_MODE PRE_TEST)
endfunction()

# jusk_module(NAME FOLDER DEPS...): every .cpp of FOLDER as a module loaded at run time,
# lib<NAME>.so, target <NAME>_module. Only its entry is exported. It does not link the lower
# layers (foundation, ui): it takes them from the program that loads it, so the process keeps
# one copy of their state; such programs export what it takes (jusk_bundle_module).
function(jusk_module name folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  add_library(${name}_module MODULE ${srcs})
  set_target_properties(${name}_module PROPERTIES OUTPUT_NAME ${name} PREFIX lib SUFFIX .so
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/modules)
  target_include_directories(${name}_module PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name}_module PRIVATE ${ARGN})
  # The symbols it takes from the program, as a dynamic list for the programs' link.
  set(imports ${CMAKE_BINARY_DIR}/modules/lib${name}.imports)
  add_custom_command(OUTPUT ${imports}
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DMODULE=$<TARGET_FILE:${name}_module> -DOUT=${imports}
            -P ${CMAKE_SOURCE_DIR}/cmake/JuskModuleImports.cmake
    DEPENDS ${name}_module ${CMAKE_SOURCE_DIR}/cmake/JuskModuleImports.cmake
    COMMENT "Listing what the ${name} module takes from the program")
  add_custom_target(${name}_module_imports DEPENDS ${imports})
endfunction()

# jusk_bundle_module(TARGET BUNDLE_DIR MODULE): MODULE's library copied into BUNDLE_DIR/Frameworks,
# where TARGET, an executable of that bundle, loads it; TARGET exports to it the symbols it takes
# (only those: a long export table costs every program start).
function(jusk_bundle_module target dir module)
  if(NOT TARGET ${target})
    return()
  endif()
  set(copy ${dir}/Frameworks/lib${module}.so)
  add_custom_command(OUTPUT ${copy}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/Frameworks
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${module}_module> ${copy}
    DEPENDS ${module}_module
    COMMENT "Copying the ${module} module into ${dir}/Frameworks")
  add_custom_target(${target}_${module}_module ALL DEPENDS ${copy})
  add_dependencies(${target} ${target}_${module}_module ${module}_module_imports)
  set(imports ${CMAKE_BINARY_DIR}/modules/lib${module}.imports)
  target_link_options(${target} PRIVATE -Wl,--dynamic-list=${imports})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${imports})
endfunction()
