#include "ui/application_start.h"

int main(int argc, char** argv)
{
    return RunParvell(argc, argv);
}
