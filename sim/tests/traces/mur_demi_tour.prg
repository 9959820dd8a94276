' avance par pas de 0,1 s ; recule et tourne quand la moustache droite touche
V1 150
V2 150
BOUCLE:
MF 0
R 1
IF CD GOTO TOURNE
GOTO BOUCLE
TOURNE:
MB 0
R 2
MR 2
R 5
GOTO BOUCLE
