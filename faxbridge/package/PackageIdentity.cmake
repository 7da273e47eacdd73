# The package's identity, from which the build writes the module's resources and the native
# table (WritePackageData.cmake). VERSION is the project's version.
set(PACKAGE_MODULE faxbridge)
set(PACKAGE_DESCRIPTION "WinFax Package by Ostrel Solutions")
set(PACKAGE_REQUIRES Vclx40 Vcl40)
# The package's main unit, the dialog's unit, the component's unit, then the start-up unit: the
# module's start-up frame (the C runtime's DLL entry, which calls DllMain).
set(PACKAGE_CONTAINS faxbridge ShowRecu OvWinFax SysInit)
# Bit 0: never built implicitly; bits 26 and 27: the producer code 3; bits 30 and 31: the module
# kind 1, a package library. Not design-time only, not run-time only, duplicate units checked.
math(EXPR PACKAGE_FLAGS "1 | (3 << 26) | (1 << 30)" OUTPUT_FORMAT HEXADECIMAL)
set(PACKAGE_BITMAP TOVWINFAX)
# The standard 16 colours in palette order (0xRRGGBB) and the letters TOVWINFAX.picture uses.
set(PACKAGE_PALETTE 000000 800000 008000 808000 000080 800080 008080 808080
                    C0C0C0 FF0000 00FF00 FFFF00 0000FF FF00FF 00FFFF FFFFFF)
set(PACKAGE_PALETTE_LETTERS k m e o n p t g s r l y b f a w)
# The version block: file and product version, US English texts in code page 1252.
set(PACKAGE_LANGUAGE 0x0409)
set(PACKAGE_CODEPAGE 1252)
# Register (unit OvWinFax) as the module exports it.
set(PACKAGE_REGISTER_EXPORT OvWinFax_Register)
