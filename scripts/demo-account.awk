# Turns the host's trace of the demo run into a readable account: what the soldier did and where it was.
function place(x, y, z) { return sprintf("(%.1f, %.1f, %.1f)", x, y, z) }

/^interface opened MainMenuWindow$/ { print "The main menu opens."; next }
/^interface opened NewGameWindow$/ { print "New Game is chosen: the new-game window opens and starts the first world."; next }
/^interface (opened|activated|closed) / { next }
/^ui: / { print "The interface shows:"; next }
/^ui   / { sub(/^ui   /, "    "); print; next }
/^world loaded world\/Arena$/ { print "The arena is loaded and a single-player game begins."; next }
/^world loaded / { print "The world " $3 " is loaded and a single-player game begins."; next }
/^node created ENTY\/sold / { print "A soldier appears at " place($4, $5, $6) "."; next }
/^node deleted ENTY\/sold/ { print "The soldier leaves the world."; next }
/^position [0-9]+ sold / { print "  frame " $2 ": the soldier is at " place($5, $6, $7); next }
/^world saved / { print "The game is saved as " $5 "."; next }
/^Game saved$/ { next }
/^world restored / { print "The saved game " $5 " is restored."; next }
/^sound played / { print "A sound plays: " $3 "."; next }
/^node |^position |^Generating World/ { next }
/^summary / { sub(/^summary /, "  "); print; next }
{ print }
