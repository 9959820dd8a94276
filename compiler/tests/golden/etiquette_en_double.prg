X:
MR 1
X:
GOTO X
