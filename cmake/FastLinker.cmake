# Links with lld when the compiler can use it. The test programs carry full
# debug information and GNU ld spends most of a program's link reading it;
# lld links the same programs in a fraction of the time.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VELTRANO_HAS_LLD)
if(VELTRANO_HAS_LLD)
  add_link_options(-fuse-ld=lld)
endif()
