#pragma once
// How a search dialog opens: the list only, or the list with its search panel.
enum pgStyle { pgSingle, pgWordSearch };
