# Tests of how stations wait on each other's locks measure time: they run with
# the machine to themselves, since a loaded machine's pauses are not theirs.
set_tests_properties(ReservingNumbers.goOnWhileTheHolderChangesAndNoneIsGivenTwice PROPERTIES RUN_SERIAL TRUE)
