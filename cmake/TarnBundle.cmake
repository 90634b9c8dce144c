# The build output is laid out as an application bundle, so that the login
# helper finds the application four path levels above its own bundle and the
# executables find the library and resources relative to themselves.
set(TARN_BUNDLE_DIR "${CMAKE_BINARY_DIR}/Tarn.app")
set(TARN_CONTENTS_DIR "${TARN_BUNDLE_DIR}/Contents")
set(TARN_EXECUTABLE_DIR "${TARN_CONTENTS_DIR}/MacOS")
set(TARN_FRAMEWORKS_DIR "${TARN_CONTENTS_DIR}/Frameworks")
set(TARN_RESOURCES_DIR "${TARN_CONTENTS_DIR}/Resources")
set(TARN_HELPER_BUNDLE_DIR "${TARN_CONTENTS_DIR}/Library/LoginItems/TarnLaunchHelper.app")
set(TARN_AGENT_BUNDLE_DIR "${TARN_CONTENTS_DIR}/Library/LoginItems/TarnNotificationAgent.app")
# The application group whose container the programs of the bundle share.
set(TARN_APP_GROUP "X9QK4WZ2RB.group.com.velmora.Quenlow")

# tarn_bundle_executable(TARGET DIR): places an executable of the bundle in DIR
# with a run path that finds the bundle's Frameworks folder.
function(tarn_bundle_executable target dir frameworks_relative)
    set_target_properties(${target} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY "${dir}"
        BUILD_RPATH "$ORIGIN/${frameworks_relative}"
        SKIP_BUILD_RPATH OFF
        BUILD_WITH_INSTALL_RPATH OFF)
endfunction()
