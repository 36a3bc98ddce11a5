// The library that holds the tests' precompiled GoogleTest and GoogleMock headers needs one source of its own
// to be built at all; the headers come in through the precompiled header itself.
