MR 1
MR 2
MR 3
MR 4
MR 5
MR 6
MR 7
' commentaire
:
:
' avec : deux-points
CLS
CLSX

MR 1 ' avance: vite
  
MR 2
