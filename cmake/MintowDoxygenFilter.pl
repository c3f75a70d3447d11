# SPDX-License-Identifier: MIT
# Doxygen's input filter (perl MintowDoxygenFilter.pl <file>): drops an internal base
# Mintow::detail::<name><...> from a class's base list, so that the reference neither draws nor
# names it. The lines it spanned stay as empty lines, so that the reference's line numbers match
# the header's.
local $/;
my $text = <>;
$text =~ s#,\s*public\s+Mintow::detail::\w+<[^{;]*>\s*[{]#
    my $gap = $&;
    $gap =~ s/[^\n]//g;
    " $gap\{"
#ge;
print $text;
