# The limits of the three mine-level controls, in the resources' order (metal, crystal, deuterium):
# the one source of the generated rules/levellimits.h (read by the window's controls, pelmoro-calc
# and the page) and of the manual page. A control clamps what it is set to into minimum ...
# maximum unless the two are equal, which means no limits; a level text that is not an integer
# text reads as the minimum, unclamped.
set(PELMORO_LEVEL_RESOURCES metal crystal deuterium)
set(PELMORO_LEVEL_MINIMUM_metal 1)
set(PELMORO_LEVEL_MAXIMUM_metal 100)
set(PELMORO_LEVEL_MINIMUM_crystal 0)
set(PELMORO_LEVEL_MAXIMUM_crystal 0)
set(PELMORO_LEVEL_MINIMUM_deuterium 0)
set(PELMORO_LEVEL_MAXIMUM_deuterium 0)

set(PELMORO_LEVEL_ROWS "")
set(PELMORO_LEVEL_MINIMUMS "")
foreach(resource IN LISTS PELMORO_LEVEL_RESOURCES)
    string(APPEND PELMORO_LEVEL_ROWS
           "    {${PELMORO_LEVEL_MINIMUM_${resource}}, ${PELMORO_LEVEL_MAXIMUM_${resource}}}, // ${resource}\n")
    list(APPEND PELMORO_LEVEL_MINIMUMS "${PELMORO_LEVEL_MINIMUM_${resource}} for ${resource}")
endforeach()
list(JOIN PELMORO_LEVEL_MINIMUMS ", " PELMORO_LEVEL_MINIMUMS)
configure_file(${CMAKE_CURRENT_LIST_DIR}/levellimits.h.in
               ${PROJECT_BINARY_DIR}/rules/include/rules/levellimits.h @ONLY)
