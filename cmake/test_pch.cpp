// The file the test programs' precompiled GoogleTest header is built beside.
