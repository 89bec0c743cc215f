// The source the shared precompiled test header is built with.
