# The X server of a test run (tests/support/xvfb.sh) takes a display number of this
# build's own, from its folder, so that two builds on one machine test side by side.
string(MD5 delvoka_build_hash ${CMAKE_BINARY_DIR})
string(SUBSTRING ${delvoka_build_hash} 0 4 delvoka_build_hash)
math(EXPR DELVOKA_DISPLAY "0x${delvoka_build_hash} % 900 + 100")
