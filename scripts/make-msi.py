#!/usr/bin/env python3
"""Makes the Windows Installer package of one Windows release from its unpacked zip, with wixl.

  make-msi.py TREE VERSION ARCH OUTPUT.msi     ARCH win32 or win64

Two features: "Program" (bin/faxbridge.exe, the package modules and their runtime in package/,
README, CHANGELOG and LICENSE, the Start-menu entries) and "Development" (everything else: the
headers, the static and import libraries, the CMake and pkg-config files, winfaxsim.exe, the
manual pages and the API reference). Each bitness is a product of its own; a package replaces
any other version of its bitness (a major upgrade). What the user keeps in their own folders
(the outbox, the settings, the log) is never the installer's.
"""
import hashlib
import os
import subprocess
import sys
import uuid
from xml.sax.saxutils import quoteattr

# The products' upgrade codes: fixed for ever, one for each bitness.
UPGRADE_CODES = {
    "win32": "9D9152F5-E311-4191-B0BC-F310BE2B4214",
    "win64": "5E81DA95-46B0-4A01-8A54-C2D79CB80E5F",
}
PROGRAM_FILES = {
    "bin/faxbridge.exe",
    "share/doc/faxbridge/LICENSE",
    "share/doc/faxbridge/README.md",
    "share/doc/faxbridge/CHANGELOG.md",
}
WIXL_SECONDS = 300


def in_program(path):
    if path in PROGRAM_FILES:
        return True
    return path.startswith("package/") and path.count("/") == 1 and path.endswith(".dll")


def ident(prefix, path):
    return prefix + hashlib.sha1(path.encode()).hexdigest()[:30].upper()


def file_ids(path):
    """Fixed identifiers for the files the Start-menu entries name."""
    return {"bin/faxbridge.exe": "FaxbridgeExe", "share/doc/faxbridge/LICENSE": "LicenseFile"}.get(
        path, ident("fil", path))


def main():
    if len(sys.argv) != 5 or sys.argv[3] not in UPGRADE_CODES:
        sys.exit("usage: make-msi.py TREE VERSION win32|win64 OUTPUT.msi")
    tree, version, arch, output = sys.argv[1:]
    win64 = arch == "win64"
    files = []
    for folder, _, names in os.walk(tree):
        for name in names:
            files.append(os.path.relpath(os.path.join(folder, name), tree).replace(os.sep, "/"))
    files.sort()
    for needed in PROGRAM_FILES:
        if needed not in files:
            sys.exit(f"make-msi.py: {tree} holds no {needed}")

    # The folder tree, each folder with the components of its files.
    folders = {"": {"children": {}, "files": []}}

    def folder_of(path):
        node = folders[""]
        parts = path.split("/")[:-1]
        for depth, part in enumerate(parts):
            key = "/".join(parts[: depth + 1])
            if part not in node["children"]:
                node["children"][part] = {"key": key, "children": {}, "files": []}
                folders[key] = node["children"][part]
            node = node["children"][part]
        return node

    features = {"Program": [], "Development": []}
    for path in files:
        folder_of(path)["files"].append(path)
        features["Program" if in_program(path) else "Development"].append(ident("cmp", path))

    win64_attr = ' Win64="yes"' if win64 else ""
    out = []

    def component(path, indent):
        cid = ident("cmp", path)
        out.append(f'{indent}<Component Id="{cid}" Guid="*"{win64_attr}>')
        out.append(f'{indent}  <File Id="{file_ids(path)}" KeyPath="yes" Source={quoteattr(path)}/>')
        out.append(f"{indent}</Component>")

    # Windows Installer leaves a folder it made behind unless a component of the folder removes it.
    def folder_component(key, indent):
        cid = ident("rmf", key)
        guid = str(uuid.uuid5(uuid.NAMESPACE_URL, f"faxbridge-msi:{arch}:{key}")).upper()
        out.append(f'{indent}<Component Id="{cid}" Guid="{guid}"{win64_attr}>')
        out.append(f'{indent}  <CreateFolder/>')
        out.append(f'{indent}  <RemoveFolder Id="{cid}" On="uninstall"/>')
        out.append(f"{indent}</Component>")
        features["Program"].append(cid)

    def emit(node, indent):
        folder_component(node.get("key", ""), indent)
        for path in node["files"]:
            component(path, indent)
        for name, child in sorted(node["children"].items()):
            did = "BinDir" if child["key"] == "bin" else ident("dir", child["key"])
            out.append(f'{indent}<Directory Id="{did}" Name={quoteattr(name)}>')
            emit(child, indent + "  ")
            out.append(f"{indent}</Directory>")

    emit(folders[""], "          ")
    tree_xml = "\n".join(out)
    refs = {name: "\n".join(f'      <ComponentRef Id="{c}"/>' for c in ids)
            for name, ids in features.items()}
    program_files = "ProgramFiles64Folder" if win64 else "ProgramFilesFolder"
    bits = "64-bit" if win64 else "32-bit"
    wxs = f"""<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="faxbridge {version} ({bits})" Language="1033" Version="{version}"
           Manufacturer="the faxbridge developers" UpgradeCode="{UPGRADE_CODES[arch]}">
    <Package InstallerVersion="200" Compressed="yes" InstallScope="perMachine"
             Description="faxbridge {version}: fax jobs to WinFax over DDE, and to HylaFAX"/>
    <Media Id="1" Cabinet="faxbridge.cab" EmbedCab="yes"/>
    <MajorUpgrade DowngradeErrorMessage="A newer version of faxbridge is installed already."/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="{program_files}">
        <Directory Id="INSTALLDIR" Name="faxbridge">
{tree_xml}
        </Directory>
      </Directory>
      <Directory Id="ProgramMenuFolder">
        <Directory Id="ProgramMenuDir" Name="faxbridge"/>
      </Directory>
      <Directory Id="SystemFolder"/>
    </Directory>
    <DirectoryRef Id="ProgramMenuDir">
      <Component Id="StartMenuEntries" Guid="*"{win64_attr}>
        <Shortcut Id="CommandPromptShortcut" Name="faxbridge command prompt"
                  Description="A command prompt in faxbridge's folder"
                  Target="[SystemFolder]cmd.exe" Arguments="/k faxbridge.exe --help"
                  WorkingDirectory="BinDir"/>
        <Shortcut Id="LicenseShortcut" Name="faxbridge license" Target="[#LicenseFile]"/>
        <Shortcut Id="UninstallShortcut" Name="Uninstall faxbridge"
                  Target="[SystemFolder]msiexec.exe" Arguments="/x [ProductCode]"/>
        <RemoveFolder Id="RemoveProgramMenuDir" On="uninstall"/>
        <RegistryValue Root="HKCU" Key="Software\\faxbridge\\installer" Name="StartMenuEntries"
                       Type="integer" Value="1" KeyPath="yes"/>
      </Component>
    </DirectoryRef>
    <Feature Id="Program" Title="faxbridge" Level="1"
             Description="The faxbridge command and the package modules">
{refs["Program"]}
      <ComponentRef Id="StartMenuEntries"/>
    </Feature>
    <Feature Id="Development" Title="Development files" Level="1"
             Description="Headers, libraries, CMake and pkg-config files, winfaxsim.exe, the API reference">
{refs["Development"]}
    </Feature>
  </Product>
</Wix>
"""
    output = os.path.abspath(output)
    wxs_path = os.path.abspath(tree) + ".wxs"  # beside the tree, for a look when wixl fails
    with open(wxs_path, "w", encoding="utf-8") as f:
        f.write(wxs)
    try:
        subprocess.run(["wixl", "-a", "x64" if win64 else "x86", "-o", output, wxs_path],
                       check=True, timeout=WIXL_SECONDS, cwd=tree)
    except subprocess.TimeoutExpired:
        sys.exit(f"make-msi.py: wixl did not finish {output} within {WIXL_SECONDS} s")
    except subprocess.CalledProcessError as e:
        sys.exit(f"make-msi.py: wixl failed on {wxs_path} (exit status {e.returncode})")


if __name__ == "__main__":
    main()
