# Finds Recast (navigation-mesh building), Detour (the mesh and its queries) and DetourCrowd (agents
# moving together) as installed by Debian's librecast-dev, which ships neither a CMake package nor a
# pkg-config file. Defines the imported targets RecastNavigation::Recast, RecastNavigation::Detour
# and RecastNavigation::DetourCrowd. The headers sit in a folder of their own and include each other
# by bare name, so that folder is the include directory. The library uses 32-bit polygon references
# (DT_POLYREF64 is not defined), so nothing that includes its headers may define it.
include(FindPackageHandleStandardArgs)

find_path(RecastNavigation_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation)
find_library(RecastNavigation_Recast_LIBRARY Recast)
find_library(RecastNavigation_Detour_LIBRARY Detour)
find_library(RecastNavigation_DetourCrowd_LIBRARY DetourCrowd)

find_package_handle_standard_args(RecastNavigation
    REQUIRED_VARS RecastNavigation_INCLUDE_DIR RecastNavigation_Recast_LIBRARY
                  RecastNavigation_Detour_LIBRARY RecastNavigation_DetourCrowd_LIBRARY)

if(RecastNavigation_FOUND)
    foreach(part Recast Detour DetourCrowd)
        if(NOT TARGET RecastNavigation::${part})
            add_library(RecastNavigation::${part} UNKNOWN IMPORTED)
            set_target_properties(RecastNavigation::${part} PROPERTIES
                IMPORTED_LOCATION "${RecastNavigation_${part}_LIBRARY}"
                INTERFACE_INCLUDE_DIRECTORIES "${RecastNavigation_INCLUDE_DIR}")
        endif()
    endforeach()
    set_property(TARGET RecastNavigation::DetourCrowd PROPERTY INTERFACE_LINK_LIBRARIES RecastNavigation::Detour)
endif()

mark_as_advanced(RecastNavigation_INCLUDE_DIR RecastNavigation_Recast_LIBRARY RecastNavigation_Detour_LIBRARY
                 RecastNavigation_DetourCrowd_LIBRARY)
