# The program's identity, in one place: the project version, the release date and these texts feed
# the generated version header (read by the windows, pelmoro-calc and the Windows version
# resource), the desktop files, the manual pages and the package.

set(PELMORO_TITLE "Pelmoro by Tomvar")
set(PELMORO_COMPANY_NAME "Tomvar Corporation")
set(PELMORO_PRODUCT_VERSION_TEXT "1.0.0.0")
# Placeholders on a reserved example domain.
set(PELMORO_WEB_ADDRESS "www.example.org")
set(PELMORO_EMAIL_ADDRESS "tomvar@example.org")
# The reverse-DNS id of the desktop entry, the AppStream component and the icon.
set(PELMORO_APP_ID "org.example.Pelmoro")
# The day this version was released, as YYYY-MM-DD.
set(PELMORO_RELEASE_DATE "2026-12-16")

# The version users see: major.minor.
set(PELMORO_SHOWN_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
string(SUBSTRING "${PELMORO_RELEASE_DATE}" 0 4 PELMORO_RELEASE_YEAR)

configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in
               ${PROJECT_BINARY_DIR}/identity/include/identity/version.h @ONLY)
add_library(pelmoro_identity INTERFACE)
target_include_directories(pelmoro_identity INTERFACE ${PROJECT_BINARY_DIR}/identity/include)
add_library(Pelmoro::identity ALIAS pelmoro_identity)
