# The play-through runs the whole demo route in the real game: minutes under
# the sanitizers, so it has its own timeout and a label to pick or skip it
# (ctest -L playthrough, ctest -LE playthrough).
set(test_properties TIMEOUT 600 LABELS playthrough)
