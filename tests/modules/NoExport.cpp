// A library that loads but has no ConstructApplication, for the host's bad-input tests.

extern "C" int VarnuTestModuleMarker()
{
	return (1);
}
