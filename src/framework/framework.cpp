// The record list and edit framework.
