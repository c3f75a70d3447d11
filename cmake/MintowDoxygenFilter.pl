# SPDX-License-Identifier: MIT
# Doxygen's input filter (perl MintowDoxygenFilter.pl <file>): drops an internal base
# Mintow::detail::<name><...> from a class's base list, so that the reference neither draws nor
# names it. The lines it spanned stay as empty lines, so that the reference's line numbers match
# the header's.
#
# A container's line `// MINTOW_SHARED_MEMBERS: ...`, the last of its class, takes the public
# members that TypedCommon.h (beside the header) writes once for both containers, between its
# lines `// <shared members>` and `// </shared members>`: named for the container, with the
# preprocessor lines left out (the comments say which members are C++20 only), so that each
# container's page lists them as its own.
my $file = $ARGV[0];
local $/;
my $text = <>;
$text =~ s#,\s*public\s+Mintow::detail::\w+<[^{;]*>\s*[{]#
    my $gap = $&;
    $gap =~ s/[^\n]//g;
    " $gap\{"
#ge;
if ($text =~ m#^[ \t]*// MINTOW_SHARED_MEMBERS:[^\n]*$#m) {
    my ($class) = $text =~ m#^class\s+(?:MINTOW_\w+\s+)?(CTyped\w+)#m;
    (my $dir = $file) =~ s#[^/]*$##;
    open(my $in, '<', "${dir}TypedCommon.h") or die "$file: no TypedCommon.h beside it\n";
    my $common = <$in>;
    close($in);
    my ($shared) = $common =~ m#// <shared members>\n(.*?)[ \t]*// </shared members>#s
        or die "TypedCommon.h: no shared members\n";
    $shared =~ s/^[ \t]*#[^\n]*\n//mg;
    $shared =~ s/\bDerived\b/$class/g;
    $shared =~ s/\bConstIterator\b/const_iterator/g;
    $shared =~ s/\bIterator\b/iterator/g;
    $text =~ s#^[ \t]*// MINTOW_SHARED_MEMBERS:[^\n]*$#public:\n$shared#m;
}
print $text;
