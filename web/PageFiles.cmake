# Puts the manifest, the icons and the service worker beside the built page (web/CMakeLists.txt).
# The service worker's cache is named after a hash of the page's files, so that a phone that kept
# an older build for play offline takes the new one whole. Run as cmake -DSOURCE=... -DPAGE=... -P.
foreach(file manifest.webmanifest icon-192.png icon-512.png)
    configure_file(${SOURCE}/${file} ${PAGE}/${file} COPYONLY)
endforeach()
set(hashes "")
foreach(file patrol.html patrol.js patrol.wasm patrol.data manifest.webmanifest icon-192.png icon-512.png)
    file(SHA256 ${PAGE}/${file} hash)
    string(APPEND hashes ${hash})
endforeach()
string(SHA256 BUILD_HASH "${hashes}")
string(SUBSTRING ${BUILD_HASH} 0 16 BUILD_HASH)
configure_file(${SOURCE}/service-worker.js ${PAGE}/service-worker.js @ONLY)
