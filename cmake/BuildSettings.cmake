# Build-time settings of the two programs. Each is a cache variable, checked here so that a malformed
# value fails the configuration instead of producing a program that refuses every installation.

# Placeholder for development builds: a release build sets the digest that its compiled-host manifest
# declares for the host bridge.
set(LUMENSTACK_HOST_PAYLOAD_SHA256 "5ca1ab1e5ca1ab1e5ca1ab1e5ca1ab1e5ca1ab1e5ca1ab1e5ca1ab1e5ca1ab1e"
    CACHE STRING "SHA-256 of the compiled host payload that the bridge reports (64 lowercase hex)")
set(LUMENSTACK_EXPECTED_PACKAGE_MANIFEST_SHA256 ""
    CACHE STRING "SHA-256 of the release's package manifest file (64 lowercase hex); empty refuses every installation")
set(LUMENSTACK_EXPECTED_SOURCE_SHA ""
    CACHE STRING "Source revision the package must come from (40 lowercase hex); empty skips the comparison")
# Placeholder: a release build sets the managed service's HTTPS base URL.
set(LUMENSTACK_MANAGED_SERVICE_URL "https://managed.lumenstack.invalid"
    CACHE STRING "Base URL of the managed native service that the sidecar is given outside the test mode")

function(lumenstack_require_hex name value length allow_empty)
  if(allow_empty AND "${value}" STREQUAL "")
    return()
  endif()
  if(NOT "${value}" MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "${name} must be ${length} lowercase hexadecimal characters, got \"${value}\"")
  endif()
  string(LENGTH "${value}" actual)
  if(NOT actual EQUAL ${length})
    message(FATAL_ERROR "${name} must be ${length} lowercase hexadecimal characters, got ${actual} characters")
  endif()
endfunction()

lumenstack_require_hex(LUMENSTACK_HOST_PAYLOAD_SHA256 "${LUMENSTACK_HOST_PAYLOAD_SHA256}" 64 FALSE)
lumenstack_require_hex(LUMENSTACK_EXPECTED_PACKAGE_MANIFEST_SHA256 "${LUMENSTACK_EXPECTED_PACKAGE_MANIFEST_SHA256}" 64 TRUE)
lumenstack_require_hex(LUMENSTACK_EXPECTED_SOURCE_SHA "${LUMENSTACK_EXPECTED_SOURCE_SHA}" 40 TRUE)
if("${LUMENSTACK_MANAGED_SERVICE_URL}" STREQUAL "")
  message(FATAL_ERROR "LUMENSTACK_MANAGED_SERVICE_URL must not be empty")
endif()
